// Benchmark (not a test) of the record browser and the console codes, on Orvane's real main
// window over a scratch Skyrim folder, in one run under wine:
//   scan   the realistic generated plug-in scanned through the window (worker feeding the
//          lists until the scan's end) against the reader's walk of the same file alone,
//          with probes posted every 10 ms to the UI thread meanwhile, in both thread modes;
//   lists  1,000,000 rows into RecordList and the first visit of a 500,000-row type tab,
//          against formatting the same rows' cells in memory;
//   codes  an Add batch of 100,000 of those rows to the clipboard against building its text
//          in memory and putting it on the clipboard; the ALL tab's code text of the million records against the plain loop;
//   codeview  the ALL tab's code view against building the same text in memory and one set
//          into the rich edit, on plug-ins of 3,125 to 12,500 records (wine's rich edit
//          takes time growing with the square of its lines: a million would take half an hour).
//   find   the find window's Find Down over the million rows of RecordList, the hit on the
//          last row, against comparing the same cells in memory; its Search All with Generate
//          code over the BOOK tab with texts that about 100, 1,000 and 10,000 of its rows hold
//          (ORV_BENCH_HITS=100,1000,10000) against one Add batch of those rows into the code
//          file page's editor (the same kind of editor, empty as the pass's);
//          ORV_BENCH_SLOW_DRAW=0,100 measures the pass again with each paint of the list and
//          the editors made that many ms slower, as on a busy machine.
//   scan_code_bench <scratch folder> [megabytes of the scan's plug-in, default 300] [scan|lists|codes|codeview|find ...]
// For profiling: ORV_BENCH_FILTER=<types> scans with that filter only, ORV_BENCH_UI_ONLY=1
// leaves out the worker's rounds, ORV_BENCH_ROUNDS=<n> repeats the clipboard batch n times.
#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/PluginScan.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/browser/RecordTypeTable.h"
#include "orvane/codegen/CodeFiles.h"
#include "orvane/codegen/ConsoleCodeBuilder.h"
#include "orvane/codegen/RecordActions.h"

#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/native/ProcessSupport.h"
#include "core/testing/LoadAverage.h"
#include "core/testing/UiTestSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/RichEdit.h"
#include "core/ui/UiResources.h"
#include "gamedata/game/CurrentGamePluginHost.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/plugin/PluginReader.h"
#include "gamedata/testing/PluginGenerator.h"
#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/FindWindow.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/Seams.h"
#include "orvane/shell/StartRoutine.h"

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSkyrim = 1;
constexpr int kRounds = 3;
constexpr UINT kProbe = WM_APP + 0x77;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void Pump()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Min and median of a few timings.
struct Timings {
    std::vector<double> s;
    void Add(double v) { s.push_back(v); }
    double Min() const { return *std::min_element(s.begin(), s.end()); }
    double Median() const
    {
        std::vector<double> v = s;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

void Report(const char* what, const Timings& ours, const Timings& limit)
{
    std::printf("%-46s ours %8.3f / %8.3f s   limit %8.3f / %8.3f s   ratio (min) %.2f (median %.2f), %s\n", what,
                ours.Min(), ours.Median(), limit.Min(), limit.Median(), ours.Min() / limit.Min(),
                ours.Median() / limit.Median(), bench_support::LoadAverageText().c_str());
    std::fflush(stdout);
}

// Probes posted to a window of the UI thread every 10 ms by a thread of their own; the
// delay until each is handled is how long the UI thread left messages waiting.
class StallProbes {
public:
    StallProbes()
    {
        window_ = CreateMessageOnlyWindow(L"OrvBenchProbe", Proc);
        SetWindowLongPtrW(window_, GWLP_USERDATA, LONG_PTR(this));
    }
    ~StallProbes() { DestroyWindow(window_); }
    void Start()
    {
        posted_.clear();
        handled_.clear();
        posted_.reserve(1 << 16);
        handled_.assign(1 << 16, -1.0);
        origin_ = Clock::now();
        running_ = true;
        thread_ = std::thread([this] {
            for (std::size_t n = 0; running_ && n < handled_.size(); ++n) {
                posted_.push_back(Now());
                PostMessageW(window_, kProbe, WPARAM(n), 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    struct Stalls {
        double longest = 0, p99 = 0;
    };
    // Stops posting, lets the last probes arrive and prints the longest and 99th-percentile delay.
    Stalls Stop(const char* what)
    {
        running_ = false;
        thread_.join();
        for (int i = 0; i < 10; ++i) {
            Pump();
            Sleep(5);
        }
        std::vector<double> delays;
        double longestAt = 0, longest = 0;
        for (std::size_t n = 0; n < posted_.size(); ++n)
            if (handled_[n] >= 0) {
                delays.push_back((handled_[n] - posted_[n]) * 1000);
                if (delays.back() > longest) {
                    longest = delays.back();
                    longestAt = posted_[n];
                }
            }
        std::sort(delays.begin(), delays.end());
        double p99 = delays.empty() ? 0 : delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
        std::printf("%-46s %zu probes, %zu answered: longest %.0f ms (posted at %.2f of %.2f s), 99th percentile %.0f ms\n",
                    what, posted_.size(), delays.size(), longest, longestAt, Now(), p99);
        std::fflush(stdout);
        return {longest, p99};
    }

private:
    double Now() const { return std::chrono::duration<double>(Clock::now() - origin_).count(); }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == kProbe) {
            auto* self = reinterpret_cast<StallProbes*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self && wp < self->handled_.size())
                self->handled_[wp] = self->Now();
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    HWND window_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
    Clock::time_point origin_;
    std::vector<double> posted_;   // written by the probe thread, read after it joined
    std::vector<double> handled_;  // written on the UI thread
};

// Orvane's main window over <root>\Game, Skyrim the current game, the given plug-in checked
// in the load-order list.
class BenchWindow {
public:
    explicit BenchWindow(const fs::path& root) : root_(root)
    {
        fs::create_directories(root / "Orvane");
        fs::create_directories(root / "Game" / "Data");
        std::ofstream(root / "Orvane" / "Orvane.ini", std::ios::binary)
            << "[System]\r\nCodePage=1252\r\n[Options]\r\nNotUseMultiThreaded=0\r\n";
        RunStartUpIn(WideText::FromWide((root / "Orvane").wstring()));
        for (int i = 0; i < 5; ++i)
            Pump();
        BuildRecordTypeTable();
        BuildBodySlotTables();
        SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);  // lists, not code
        gameFolder_ = PathTextOf(root / "Game") + "\\";
        gCurrentGame = kSkyrim;
        gCurrentGameId = "Skyrim";
        gGameFolders[kSkyrim] = gameFolder_;
        gGameCodePages[kSkyrim] = 1252;
        gArchiveLists[kSkyrim] = "";
        gPathResolver.SetRoots({gameFolder_ + "Data\\"});
        ShowWindow(gMainWindowHandle, SW_SHOWNORMAL);
        UpdateWindow(gMainWindowHandle);
    }
    ~BenchWindow()
    {
        if (gMainWindowHandle) {
            SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
            MSG msg{};
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
        }
    }
    fs::path DataPath(const std::string& name) const { return root_ / "Game" / "Data" / name; }
    std::string DataFolder() const { return gameFolder_ + "Data\\"; }
    // The load-order list: the plug-in checked, the game's master unchecked below it.
    static void List(const std::string& name)
    {
        ListViewClear(gLoadOrderList);
        for (auto [file, index, checked] : {std::tuple{name, "01", true}, std::tuple{std::string("Skyrim.esm"), "00", false}}) {
            int row = ListViewInsertItem(gLoadOrderList, W(u""), std::nullopt, {.stateImage = checked ? 2 : 1});
            ListViewSetItemText(gLoadOrderList, row, 1, CodePageToWide(file, 0));
            ListViewSetItemText(gLoadOrderList, row, 2, CodePageToWide(index, 0));
        }
    }
    // The loop a scan's end is waited in, for that long, with no scan: the probes' control.
    static void Idle(double seconds)
    {
        auto t0 = Clock::now();
        while (Seconds(t0) < seconds) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            Pump();
        }
    }
    // A scan from nothing (no cache, the reader closed) through the window, until its end.
    static double Scan(bool worker, StallProbes* probes = nullptr)
    {
        gPluginCaches.clear();
        gPluginReader.Reset();
        gNotUseMultiThreaded = !worker;
        if (probes)
            probes->Start();
        auto t0 = Clock::now();
        if (!StartScan(ScanRequestFromLists(true)))
            return -1;
        while (ScanActive()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            Pump();
        }
        double s = Seconds(t0);
        Pump();
        return s;
    }

private:
    fs::path root_;
    std::string gameFolder_;
};

// The reader's own walk of the file with the same filter: open, a new cache, the wanted
// groups read into it; no window, no log.
double ReaderWalk(const std::string& file, const std::string& dataFolder, std::size_t& records)
{
    gPluginCaches.clear();
    gPluginReader.Reset();
    PluginReaderHost quiet;
    quiet.gameId = "Skyrim";
    quiet.dataFolder = dataFolder;
    quiet.codePage = 1252;
    auto t0 = Clock::now();
    PluginReader reader(&quiet);
    std::string path = file;
    if (reader.Open(path) <= 0)
        return -1;
    std::int32_t k = FindOrAddPluginCache(path, true, true, quiet);
    std::vector<std::string> ignored;
    reader.FindRecords(gTypeFilter, ignored, false, gPluginCaches[std::size_t(k - 1)], true);
    double s = Seconds(t0);
    records = 0;
    const PluginCache& cache = gPluginCaches[std::size_t(k - 1)];
    for (std::int32_t g = 1; g <= cache.GroupCount(); ++g)
        records += std::size_t(cache.Group(g).RecordCount());
    return s;
}

std::size_t WriteOnce(const fs::path& path, const std::function<std::size_t(plugin_writer::PluginGenerator&, std::ofstream&)>& build)
{
    if (fs::exists(path))
        return std::size_t(fs::file_size(path));
    auto t0 = Clock::now();
    plugin_writer::PluginGenerator gen;
    std::size_t size = 0;
    fs::path part = path;
    part += ".part";  // a run cut short leaves no plug-in that later runs would take as whole
    {
        std::ofstream out(part, std::ios::binary);
        size = build(gen, out);
    }
    fs::rename(part, path);
    std::printf("wrote %s: %.1f MiB, %zu records, in %.1f s\n", path.filename().string().c_str(),
                double(size) / (1 << 20), gen.records, Seconds(t0));
    return size;
}

void ScanPart(BenchWindow& w, std::size_t megabytes, StallProbes& probes)
{
    const std::string name = "Bench" + std::to_string(megabytes) + ".esm";
    WriteOnce(w.DataPath(name), [&](plugin_writer::PluginGenerator& g, std::ofstream& o) {
        return g.Build(true, megabytes << 20, o);
    });
    const std::string file = w.DataFolder() + name;
    BenchWindow::List(name);
    std::vector<std::string> filters{gDefaultRecordTypes, "ARMO|WEAP|NPC_|CELL"};
    if (const char* only = std::getenv("ORV_BENCH_FILTER"))
        filters.assign(1, only);
    for (const std::string& filter : filters) {
        gTypeFilter = filter;
        std::printf("filter %s\n", filter.c_str());
        Timings ours, limit, worst, p99, idleWorst, idleP99;
        std::size_t records = 0;
        const int rounds = std::getenv("ORV_BENCH_UI_ONLY") ? 0 : kRounds;
        for (int round = 0; round < rounds; ++round) {
            ours.Add(BenchWindow::Scan(true, &probes));
            StallProbes::Stalls scan = probes.Stop("  stalls, worker mode");
            worst.Add(scan.longest);
            p99.Add(scan.p99);
            // The control: the same probes on the same thread for as long, no scan running.
            probes.Start();
            BenchWindow::Idle(ours.s.back());
            StallProbes::Stalls idle = probes.Stop("  stalls, no scan (control)");
            idleWorst.Add(idle.longest);
            idleP99.Add(idle.p99);
            limit.Add(ReaderWalk(file, w.DataFolder(), records));
        }
        if (rounds > 0) {
            std::printf("  %d rows listed, %zu records in the cache\n", gAllRecordsView.Count(), records);
            Report("  (13a) scan through the window (worker)", ours, limit);
            std::printf("  (13b) UI-thread stalls, worker scan: longest %.0f ms (median of rounds %.0f), 99th percentile "
                        "%.0f ms; idle control: longest %.0f ms (median %.0f), 99th percentile %.0f ms; %s\n",
                        worst.s.empty() ? 0 : *std::max_element(worst.s.begin(), worst.s.end()), worst.Median(),
                        p99.Median(), *std::max_element(idleWorst.s.begin(), idleWorst.s.end()), idleWorst.Median(),
                        idleP99.Median(), bench_support::LoadAverageText().c_str());
        } else {
            limit.Add(ReaderWalk(file, w.DataFolder(), records));
        }
        Timings single;
        single.Add(BenchWindow::Scan(false, &probes));
        probes.Stop("  stalls, UI-thread mode");
        Report("  (13a) scan through the window (UI thread)", single, limit);
    }
    gPluginCaches.clear();
    gPluginReader.Reset();
}

// The item plug-ins: five item types in these shares of a million, every record taking "Add".
const std::vector<std::pair<std::string, int>> kItemGroups = {
    {"ARMO", 500000}, {"WEAP", 200000}, {"BOOK", 100000}, {"MISC", 100000}, {"ALCH", 100000}};

// Writes (once) and scans a plug-in of that many item records; returns its name.
std::string ScanItems(BenchWindow& w, int records)
{
    const std::string name = "Items" + std::to_string(records) + ".esm";
    std::vector<std::pair<std::string, int>> groups;
    for (const auto& [type, count] : kItemGroups)
        groups.emplace_back(type, int(std::int64_t(count) * records / 1000000));
    WriteOnce(w.DataPath(name), [&](plugin_writer::PluginGenerator& g, std::ofstream& o) { return g.BuildItems(groups, o); });
    BenchWindow::List(name);
    gTypeFilter = "ARMO|WEAP|BOOK|MISC|ALCH";
    SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);
    double s = BenchWindow::Scan(true);
    std::size_t read = 0;
    double walk = ReaderWalk(w.DataFolder() + name, w.DataFolder(), read);
    std::printf("%s: scan through the window %.2f s, reader's walk %.2f s (%zu records); %d rows\n", name.c_str(), s,
                walk, read, gAllRecordsView.Count());
    // The walk above replaced the caches: scan again so that rows and caches agree.
    BenchWindow::Scan(true);
    return name;
}

int TabOf(const std::string& type)
{
    for (std::size_t i = 0; i < gTypeCounts.size(); ++i)
        if (gTypeCounts[i].first == type)
            return int(i + 1);
    return -1;
}

void ShowTab(int t)
{
    TabCtrl_SetCurSel(gForm.RecordTypeTabs, t);
    OnRecordTypeTabChanged();
    UpdateWindow(gMainWindowHandle);
}

// Every cell of the given rows formatted as the lists show them.
double FormatCells(const std::vector<RecordRow>& rows, const std::vector<std::uint32_t>& which)
{
    auto t0 = Clock::now();
    std::size_t units = 0;
    for (std::uint32_t n : which)
        for (std::int32_t c = 0; c < kRecordColumnCount; ++c)
            units += RecordCellText(rows[n], c).size();
    double s = Seconds(t0);
    if (units == 0)
        std::printf("no cells\n");
    return s;
}

void ListsPart()
{
    std::vector<RecordRow> rows;
    for (std::size_t n = 0; n < gRecordRows.size(); ++n)
        rows.push_back(gRecordRows[n]);
    std::vector<TypeCount> counts;
    for (const auto& [type, count] : gTypeCounts)
        counts.push_back({type, count});
    std::vector<std::uint32_t> all(rows.size()), armo;
    for (std::uint32_t n = 0; n < rows.size(); ++n) {
        all[n] = n;
        if (rows[n].type == "ARMO")
            armo.push_back(n);
    }
    Timings fill, fillLimit, tab, tabLimit;
    for (int round = 0; round < kRounds; ++round) {
        // The batches the scan's worker hands over, made ahead.
        std::vector<std::vector<RecordRow>> batches;
        for (std::size_t at = 0; at < rows.size(); at += 4096)
            batches.emplace_back(rows.begin() + std::ptrdiff_t(at),
                                 rows.begin() + std::ptrdiff_t(std::min(rows.size(), at + 4096)));
        ShowWindow(gForm.RecordList, SW_HIDE);
        ResetRecordLists();
        auto t0 = Clock::now();
        for (auto& batch : batches) {
            AppendRecordRows(std::move(batch));
            Pump();
        }
        ShowRecordTypeTabs(counts);
        ShowTab(0);
        fill.Add(Seconds(t0));
        fillLimit.Add(FormatCells(rows, all));

        t0 = Clock::now();
        ShowTab(TabOf("ARMO"));
        tab.Add(Seconds(t0));
        tabLimit.Add(FormatCells(rows, armo));
        ShowTab(0);
    }
    std::printf("RecordList %d rows, ARMO tab %d rows\n", gAllRecordsView.Count(), int(armo.size()));
    Report("(13c) 1,000,000 rows into RecordList", fill, fillLimit);
    Report("(13c) first visit of the 500,000-row tab", tab, tabLimit);
}

std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// The ALL tab's code text ("Add") built the plain way: a header and each row's code.
std::u16string PlainCodeText(const std::string& plugin)
{
    std::u16string text = Wide("#" + plugin + "\r\n");
    std::string code;
    for (std::size_t n = 0; n < gRecordRows.size(); ++n)
        if (const RecordRow& row = gRecordRows[n];
            gConsoleCodeBuilder.ComposeCode(row.type, row.formId, row.editorId, kCmdAdd, false, code)) {
            text += Wide(code);
            text += u" \r\n";
        }
    return text;
}

void PlainOptions()
{
    SendMessageW(gOptionButtons[1], BM_SETCHECK, BST_UNCHECKED, 0);  // no "player."
    SendMessageW(gOptionButtons[2], BM_SETCHECK, BST_UNCHECKED, 0);  // no names
}

// (14a) on the scanned plug-in: the code view against the plain text and one set.
void CodeViewPart(const std::string& plugin, int rounds, bool inTheBox)
{
    PlainOptions();
    Timings build, buildLimit, view, viewLimit;
    for (int round = 0; round < rounds; ++round) {
        auto t0 = Clock::now();
        WideText built = gSeams.BuildCodesForType("", kCmdAdd, false, false, false, ScanNameCodePage());
        build.Add(Seconds(t0));
        t0 = Clock::now();
        std::u16string plain = PlainCodeText(plugin);
        buildLimit.Add(Seconds(t0));
        if (round == 0)
            std::printf("  code text: %zu characters; the same as the plain text: %s\n", plain.size(),
                        built.View() == plain ? "yes" : "NO");
    }
    for (int round = 0; inTheBox && round < rounds; ++round) {
        RichEditSetText(gForm.TypeCodeBox, WideText());
        SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_CHECKED, 0);
        auto t0 = Clock::now();
        ShowTab(0);
        view.Add(Seconds(t0));

        RichEditSetText(gForm.TypeCodeBox, WideText());
        t0 = Clock::now();
        RichEditSetText(gForm.TypeCodeBox, WideText(PlainCodeText(plugin)));
        UpdateWindow(gMainWindowHandle);
        viewLimit.Add(Seconds(t0));
    }
    SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);
    RichEditSetText(gForm.TypeCodeBox, WideText());
    std::printf("  %d records\n", gAllRecordsView.Count());
    Report("  (14a) the code text alone, in memory", build, buildLimit);
    if (inTheBox)
        Report("  (14a) ALL tab's code view", view, viewLimit);
}

// (14b) Add on every row of a 100,000-row tab, to the clipboard.
void ClipboardPart(const std::string& plugin)
{
    PlainOptions();
    SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);
    ShowTab(TabOf("BOOK"));
    HWND list = gForm.TypeRecordList;
    Timings batch, batchLimit, clipboard;
    const int rounds = std::getenv("ORV_BENCH_ROUNDS") ? std::atoi(std::getenv("ORV_BENCH_ROUNDS")) : kRounds;
    for (int round = 0; round < rounds; ++round) {
        ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
        auto t0 = Clock::now();
        OnRecordActionMenu(kCmdAdd);
        batch.Add(Seconds(t0));

        t0 = Clock::now();
        std::u16string text = Wide("#" + plugin + "\r\n");
        std::string code;
        for (std::int32_t i = 0; i < gTypeRecordsView.Count(); ++i) {
            const RecordRow& row = gTypeRecordsView.Row(i);
            if (gConsoleCodeBuilder.ComposeCode(row.type, row.formId, row.editorId, kCmdAdd, false, code)) {
                text += Wide(code);
                text += u"\r\n";
            }
        }
        // The limit hands the text to the clipboard too, as the batch must.
        auto t1 = Clock::now();
        CopyUtf16ToClipboard(WideText(text));
        clipboard.Add(Seconds(t1));
        batchLimit.Add(Seconds(t0));
        if (round == 0) {
            std::u16string clip;
            if (OpenClipboard(nullptr)) {
                if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
                    clip = static_cast<const char16_t*>(GlobalLock(h));
                    GlobalUnlock(h);
                }
                CloseClipboard();
            }
            std::printf("clipboard: %d rows, %zu characters; the same as the plain text: %s\n",
                        gTypeRecordsView.Count(), clip.size(), clip == text ? "yes" : "NO");
        }
    }
    Report("(14b) Add batch of 100,000 rows to the clipboard", batch, batchLimit);
    std::printf("  of which the limit's clipboard step: %.3f / %.3f s\n", clipboard.Min(),
                clipboard.Median());
}

void SetBox(HWND window, int id, bool on)
{
    HWND box = GetDlgItem(window, id);
    if ((SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) != on)
        SendMessageW(box, BM_CLICK, 0, 0);
}

void SelectFirstRow(HWND list)
{
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void ShowPage(int page)
{
    TabCtrl_SetCurSel(gForm.DetailTabs, page);
    OnDetailTabChanged();
}

// A comma-separated list of numbers from the environment, or the fallback.
std::vector<int> NumbersFromEnv(const char* name, const char* fallback)
{
    std::vector<int> numbers;
    for (std::string spec = std::getenv(name) ? std::getenv(name) : fallback; !spec.empty();) {
        const std::size_t comma = spec.find(',');
        numbers.push_back(std::atoi(spec.substr(0, comma).c_str()));
        spec = comma == std::string::npos ? "" : spec.substr(comma + 1);
    }
    return numbers;
}

void FindPart()
{
    PlainOptions();
    SendMessageW(gOptionButtons[0], BM_SETCHECK, BST_UNCHECKED, 0);
    ShowTab(0);
    OpenFindContentWindow();
    HWND find = FindContentWindowHandle();
    HWND list = gForm.RecordList;
    const int count = gAllRecordsView.Count();
    const int columns[] = {gRecordListColumns[1], gRecordListColumns[2], gRecordListColumns[3], gRecordListColumns[4]};
    const std::u16string last = gAllRecordsView.Cell(count - 1, columns[1]);
    SetDlgItemTextW(find, kFindTextId, reinterpret_cast<const wchar_t*>(last.c_str()));
    SetBox(find, kFindExactBox, true);
    SetBox(find, kFindGenerateBox, false);
    SetBox(find, kFindSearchAllBox, false);
    Timings down, downLimit;
    int found = -1;
    for (int round = 0; round < kRounds; ++round) {
        SelectFirstRow(list);
        auto t0 = Clock::now();
        OnFindDown();
        down.Add(Seconds(t0));
        found = ListView_GetNextItem(list, -1, LVNI_FOCUSED);

        t0 = Clock::now();
        int hit = -1;
        for (int row = 1; row < count && hit < 0; ++row)
            for (int column : columns)
                if (gAllRecordsView.Cell(row, column) == last) {
                    hit = row;
                    break;
                }
        downLimit.Add(Seconds(t0));
        if (hit != count - 1)
            std::printf("the in-memory walk stopped at row %d\n", hit);
    }
    std::printf("Find Down: %d rows, found at row %d\n", count, found);
    Report(("(a) Find Down over " + std::to_string(count) + " rows, hit on the last").c_str(), down, downLimit);

    // The BOOK tab's editor ids run BOOK0, BOOK1, ...: their common start and then the
    // digits 1, 2, 3, ... make texts that 11,111, 1,111 and 111 rows hold; each size of
    // ORV_BENCH_HITS (default 100,1000,10000) takes the text whose count is nearest. Each
    // hit's code goes into the batch code editor, each code of the batch compared into the
    // code file page's editor.
    ShowTab(TabOf("BOOK"));
    list = gForm.TypeRecordList;
    const int books = gTypeRecordsView.Count();
    std::u16string common = gTypeRecordsView.Cell(0, columns[1]);
    for (int row = 1; row < books; ++row) {
        const std::u16string cell = gTypeRecordsView.Cell(row, columns[1]);
        std::size_t n = 0;
        while (n < common.size() && n < cell.size() && common[n] == cell[n])
            ++n;
        common.resize(n);
    }
    std::vector<std::pair<std::u16string, std::vector<int>>> texts;  // a text and its rows
    std::u16string text = common;
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        text += digit;
        std::vector<int> rows;
        for (int row = 0; row < books; ++row)
            if (gTypeRecordsView.Cell(row, columns[1]).find(text) != std::u16string::npos)
                rows.push_back(row);
        if (rows.empty())
            break;
        texts.emplace_back(text, std::move(rows));
    }
    std::vector<int> sizes = NumbersFromEnv("ORV_BENCH_HITS", "100,1000,10000");
    std::sort(sizes.begin(), sizes.end());
    const std::vector<int> slowDraws = NumbersFromEnv("ORV_BENCH_SLOW_DRAW", "0");
    ShowCodeFilePage(true);
    CheckRecordAction(kMenuAdd);
    SetBox(find, kFindExactBox, false);
    SetBox(find, kFindGenerateBox, true);
    SetBox(find, kFindSearchAllBox, true);
    struct PerSize {
        std::size_t hits;
        Timings pass, batch;
    };
    std::vector<PerSize> results;
    for (int want : sizes) {
        auto nearest = std::min_element(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
            auto away = [&](std::size_t n) { return std::abs(std::log(double(n) / double(std::max(want, 1)))); };
            return away(a.second.size()) < away(b.second.size());
        });
        if (nearest == texts.end())
            break;
        const auto& [findText, hits] = *nearest;
        SetDlgItemTextW(find, kFindTextId, reinterpret_cast<const wchar_t*>(findText.c_str()));
        for (int slowDraw : slowDraws) {
            Timings all, batch, painting;
            int paints = 0;
            const int defaultRounds = hits.size() > 5000 ? 1 : kRounds;
            const int rounds =
                std::getenv("ORV_BENCH_ROUNDS") ? std::atoi(std::getenv("ORV_BENCH_ROUNDS")) : defaultRounds;
            std::u16string passText, batchText;
            for (int round = 0; round < rounds; ++round) {
                // Each starts from an empty editor of its own: wine's rich edit takes minutes to
                // empty ten thousand coloured lines, so the largest size (the last) empties none
                // (unless it is measured again with slower paints).
                RichEditSetText(gForm.BatchCodeEditor, WideText());
                RichEditSetText(gForm.SecondCodeBox, WideText());
                ShowPage(kPageBatchCode);
                SelectFirstRow(list);
                auto t0 = Clock::now();
                {
                    testing_support::SlowPaints slow({list, gForm.BatchCodeEditor, gForm.SecondCodeBox}, DWORD(slowDraw));
                    OnFindDown();
                    all.Add(Seconds(t0));
                    painting.Add(slow.seconds);
                    paints = slow.paints;
                }
                found = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
                passText = RichEditGetText(gForm.BatchCodeEditor, true).Str();

                // The same rows as one Add batch, into the code file page's editor.
                ShowPage(kPageCodeFile);
                ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
                for (int row : hits)
                    ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
                t0 = Clock::now();
                OnRecordActionMenu(kCmdAdd);
                batch.Add(Seconds(t0));
                batchText = RichEditGetText(gForm.SecondCodeBox, true).Str();
            }
            // The pass visits the rows top down, the batch bottom up: the same lines, in turn.
            auto lines = [](const std::u16string& t) {
                std::vector<std::u16string> out;
                for (std::size_t at = 0; at < t.size();) {
                    std::size_t end = t.find(u'\r', at);
                    out.push_back(t.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at));
                    at = end == std::u16string::npos ? t.size() : end + 1;
                }
                std::sort(out.begin(), out.end());
                return out;
            };
            std::printf("Search All for \"%s\" over %d BOOK rows: %zu hits, the pass ended at row %d (last hit %d); "
                        "editor text %zu characters after the pass, %zu after the batch, the same lines: %s\n",
                        WideToUtf8(WideText(findText)).c_str(), books, hits.size(), found,
                        hits.empty() ? -1 : hits.back(), passText.size(), batchText.size(),
                        lines(passText) == lines(batchText) ? "yes" : "NO");
            std::string what = "(b) Search All + Generate code, " + std::to_string(hits.size()) + " hits";
            if (slowDraw > 0)
                what += ", paints " + std::to_string(slowDraw) + " ms slower";
            Report(what.c_str(), all, batch);
            std::printf("  per hit: pass %.3f / %.3f ms, batch %.3f / %.3f ms (min / median)\n",
                        all.Min() * 1000 / double(hits.size()), all.Median() * 1000 / double(hits.size()),
                        batch.Min() * 1000 / double(hits.size()), batch.Median() * 1000 / double(hits.size()));
            if (slowDraw > 0)
                std::printf("  painting: %.3f / %.3f s of the pass (min / median), %d paints in the last round\n",
                            painting.Min(), painting.Median(), paints);
            else
                results.push_back({hits.size(), all, batch});
        }
    }
    if (results.size() >= 2) {
        const PerSize& small = results.front();
        const PerSize& large = results.back();
        const double perHitSmall = small.pass.Min() / double(small.hits);
        const double perHitLarge = large.pass.Min() / double(large.hits);
        std::printf("(b) time per hit at %zu hits / at %zu hits: %.2f (target 2); the pass / the batch at %zu hits: "
                    "%.2f (target 5); %s\n",
                    large.hits, small.hits, perHitLarge / perHitSmall, large.hits, large.pass.Min() / large.batch.Min(),
                    bench_support::LoadAverageText().c_str());
    }
    // The codes are the benchmark's own and the window's game folder holds no game to save
    // them in: dropped, as No to the question at the exit would, so the run ends unattended.
    RichEditSetText(gForm.BatchCodeEditor, WideText());
    RichEditSetText(gForm.SecondCodeBox, WideText());
    gBatchEditorModified = false;
    gSecondBoxModified = false;
    if (FindContentWindowHandle())
        SendMessageW(FindContentWindowHandle(), WM_CLOSE, 0, 0);
    Pump();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan_code_bench <scratch folder> [megabytes] [scan|lists|codes|codeview ...]\n");
        return 2;
    }
    std::size_t megabytes = 300;
    std::vector<std::wstring> parts;
    for (int i = 2; i < argc; ++i) {
        if (std::iswdigit(argv[i][0]))
            megabytes = std::size_t(std::wcstoul(argv[i], nullptr, 10));
        else
            parts.push_back(argv[i]);
    }
    auto wanted = [&](const wchar_t* part) { return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end(); };
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // lines as they come: a run takes minutes
    InitProcessSupport();
    InitUiResources();
    InstallCurrentGamePluginHost();
    InstallBrowserSeams();
    InstallCodegenSeams();
    {
        BenchWindow w(fs::path(argv[1]) / "scan-code-bench");
        StallProbes probes;
        if (wanted(L"scan"))
            ScanPart(w, megabytes, probes);
        if (wanted(L"lists") || wanted(L"codes") || wanted(L"find")) {
            // ORV_BENCH_ITEMS=200000 makes a smaller plug-in (20,000 BOOK rows still hold the
            // same three find texts' hits); the full one takes a quarter of an hour to write under wine.
            const char* items = std::getenv("ORV_BENCH_ITEMS");
            std::string plugin = ScanItems(w, items ? std::atoi(items) : 1000000);
            if (wanted(L"lists"))
                ListsPart();
            if (wanted(L"codes")) {
                ClipboardPart(plugin);
                CodeViewPart(plugin, kRounds, false);
            }
            if (wanted(L"find"))
                FindPart();
        }
        // Wine's rich edit takes time that grows with the square of its lines, so the code
        // view is also measured on smaller plug-ins.
        if (wanted(L"codeview"))
            for (int records : {3125, 6250, 12500})
                CodeViewPart(ScanItems(w, records), kRounds, true);
    }
    return 0;
}
