#include "orvane/browser/PluginScan.h"

#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/RecordTypeTable.h"
#include "orvane/browser/ScanResults.h"
#include "orvane/browser/ScanText.h"

#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/files/SystemServices.h"
#include "core/files/UniqueHandle.h"
#include "core/text/CodePage.h"
#include "core/text/LogColours.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/StatusArea.h"
#include "core/ui/UiState.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/plugin/PluginReader.h"
#include "orvane/shell/GameTable.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/LoadedArchivesWindow.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/MainWindow.h"
#include "orvane/shell/Seams.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

std::vector<std::string> gScannedFiles;
void (*gScanFinishedHook)() = nullptr;

namespace {

constexpr UINT kScanWake = WM_APP + 0x51;
constexpr std::size_t kRowBatch = RecordRowStore::kChunk;
// The most one wake-up spends on queued events before other messages get their turn.
constexpr DWORD kDrainBudgetMs = 20;
// How often the reader's progress is shown (and a scan on the UI thread lets window events
// run) while it walks: it reports every ten records, and each report that reaches the UI
// thread costs a posted message there.
constexpr DWORD kWalkProgressMs = 20;
constexpr DWORD kStrikeOut = 0x8;

struct LogLine {
    std::string text;  // system code page
    COLORREF colour = 0;
    DWORD effects = 0;
};
struct RowBatch {
    std::vector<RecordRow> rows;
};
// A question of the reader, answered on the UI thread while the worker waits.
struct Question {
    std::string gbkText;
    bool yesNo = true;
    std::mutex m;
    std::condition_variable cv;
    bool answered = false;
    bool answer = false;
};
struct ScanDone {
    std::vector<std::string> scannedFiles;
    std::vector<TypeCount> counts;
    std::int32_t plugins = 0;
    std::int32_t failed = 0;
    std::int32_t archives = 0;
    std::uint64_t bytes = 0;
    std::uint32_t lastCodePage = 0;
    bool nothingChecked = false;
    bool stopped = false;
};
using ScanEvent = std::variant<LogLine, RowBatch, std::shared_ptr<Question>, ScanDone>;

struct Progress {
    std::int64_t position = 0;
    std::int64_t maximum = 0;
    bool shown = false;
};

// The one queue between the scan and the UI thread: one posted wake-up when it turns
// non-empty, progress and status keep only their latest value.
class ScanQueue {
public:
    explicit ScanQueue(HWND wake) : wake_(wake) {}
    void Push(ScanEvent e)
    {
        std::lock_guard lock(m_);
        events_.push_back(std::move(e));
        WakeLocked();
    }
    void SetProgress(Progress p)
    {
        std::lock_guard lock(m_);
        progress_ = p;
        WakeLocked();
    }
    void SetStatus(std::u16string text)
    {
        std::lock_guard lock(m_);
        status_ = std::move(text);
        WakeLocked();
    }
    struct Taken {
        std::vector<ScanEvent> events;
        std::optional<Progress> progress;
        std::optional<std::u16string> status;
    };
    Taken Take()
    {
        std::lock_guard lock(m_);
        posted_ = false;
        Taken t{std::move(events_), progress_, status_};
        events_.clear();
        progress_.reset();
        status_.reset();
        return t;
    }

private:
    void WakeLocked()
    {
        if (!posted_ && wake_) {
            posted_ = true;
            PostMessageW(wake_, kScanWake, 0, 0);
        }
    }
    std::mutex m_;
    HWND wake_;
    bool posted_ = false;
    std::vector<ScanEvent> events_;
    std::optional<Progress> progress_;
    std::optional<std::u16string> status_;
};

struct ScanJob {
    ScanRequest request;
    std::unique_ptr<ScanQueue> queue;
    std::atomic<bool> stop{false};
    UniqueHandle thread;  // the worker; closed with the job
    RecordRowStore previousRows;  // the last scan's rows, freed by the scan
    DWORD startTick = 0;
};

std::unique_ptr<ScanJob> gJob;  // owned by the UI thread
HWND gWakeWindow = nullptr;
// Events taken from the queue but not yet applied (the drain's budget ran out).
std::deque<ScanEvent> gPending;
bool gDraining = false;
bool gCloseDeferred = false;
void Drain();

void AnswerNo(const std::shared_ptr<Question>& q)
{
    std::lock_guard lock(q->m);
    q->answered = true;
    q->answer = false;
    q->cv.notify_all();
}

// The reader's host during a scan: the files and game of the usual host, the log and the
// questions through the queue.
class ScanReaderHost : public PluginReaderHost {
public:
    ScanReaderHost(ScanJob& job, PluginReaderHost& usual) : job_(job), usual_(usual) {}
    FileStamp StatFile(const std::string& path) override { return usual_.StatFile(path); }
    bool ReadWholeFile(const std::string& path, ByteBuffer& into) override
    {
        return usual_.ReadWholeFile(path, into);
    }
    bool WriteScanLog(std::string_view text, std::uint32_t colour) override
    {
        job_.queue->Push(LogLine{std::string(text), colour, 0});
        return job_.stop.load();
    }
    bool ShowProgress(const WalkProgress& p) override
    {
        if (GetTickCount() - lastProgress_ < kWalkProgressMs)
            return job_.stop.load();
        std::string line = FormatWalkProgress(p);
        job_.queue->SetStatus(std::u16string(line.begin(), line.end()));
        // On the UI thread the walk is where the window would freeze.
        if (!job_.request.onWorker)
            Drain();
        lastProgress_ = GetTickCount();
        return job_.stop.load();
    }
    void ClearStatus() override { job_.queue->SetStatus(u""); }
    bool AskUnknownSignature(const std::string& gbkText) override { return Ask(gbkText, true); }
    void ShowHeaderProblem(const std::string& gbkText) override { Ask(gbkText, false); }
    std::string CurrentGameId() override { return job_.request.gameId; }
    std::string DataFolder() override { return job_.request.gameFolder + "Data\\"; }
    std::uint32_t ProgramCodePage() override { return usual_.ProgramCodePage(); }
    StringsArchiveLookup* Archives() override { return usual_.Archives(); }

private:
    bool Ask(const std::string& gbkText, bool yesNo)
    {
        if (!job_.request.onWorker)
            return yesNo ? AskYesNoGbk(gbkText) : (ShowOkGbk(gbkText), false);
        auto q = std::make_shared<Question>();
        q->gbkText = gbkText;
        q->yesNo = yesNo;
        job_.queue->Push(q);
        std::unique_lock lock(q->m);
        q->cv.wait(lock, [&] { return q->answered || job_.stop.load(); });
        return q->answered && q->answer;
    }
    ScanJob& job_;
    PluginReaderHost& usual_;
    DWORD lastProgress_ = GetTickCount() - kWalkProgressMs;
};

// The scan's side, on the worker or (single-threaded) on the UI thread.
class ScanRun {
public:
    explicit ScanRun(ScanJob& job) : job_(job), req_(job.request) {}

    void Run()
    {
        job_.previousRows.clear();
        ScanDone done;
        PluginReaderHost& usual = gPluginReader.Host();
        ScanReaderHost host(job_, usual);
        gPluginReader.SetHost(&host);
        Log("\r\n> Filter : ", 0);
        Log(req_.typeFilter + "\r\n", kLogOrange);
        std::vector<std::string> filter = SplitTypeFilter(req_.typeFilter);
        std::int32_t gameCode = GameCodeOfId(req_.gameId);
        for (const ScanPluginItem& item : req_.plugins) {
            if (Stopped())
                break;
            ++done.plugins;
            ScanOne(item, filter, gameCode, done);
            LetEventsRun();
        }
        // Rows go over in whole batches across plug-ins: each full batch is stored as it is.
        if (!batch_.rows.empty())
            job_.queue->Push(std::move(batch_));
        gPluginReader.SetHost(&usual);
        done.stopped = Stopped();
        done.nothingChecked = req_.plugins.empty();
        done.counts = std::move(counts_);
        job_.queue->Push(std::move(done));
    }

private:
    bool Stopped() const { return job_.stop.load() || gShuttingDown.load(); }
    void Log(std::string text, COLORREF colour, DWORD effects = 0)
    {
        job_.queue->Push(LogLine{std::move(text), colour, effects});
    }
    // Single-threaded: what the scan queued is shown and waiting window events run.
    void LetEventsRun()
    {
        if (!req_.onWorker)
            Drain();
    }

    void ScanOne(const ScanPluginItem& item, const std::vector<std::string>& filter, std::int32_t gameCode,
                 ScanDone& done)
    {
        std::uint32_t codePage = RemarkCodePage(item.remark);
        done.lastCodePage = codePage;
        std::string path = item.path;
        std::int64_t size = gPluginReader.Open(path);
        if (size <= 0) {
            // Not there, unreadable or no plug-in: no cache and no codes for it.
            Log("\r\n> Read the file " + item.name + " failed !\r\n", kLogRed);
            ++done.failed;
            return;
        }
        done.bytes += std::uint64_t(size);
        PluginHeader header;
        gPluginReader.GetHeader(header);
        std::vector<std::string> masters = SplitMasterNames(header.masters);
        std::vector<std::string> masterIndexes = MasterLoadOrderIndexes(masters, req_.gameId, req_.loadOrder);
        if (req_.autoModBsa)
            LoadPluginArchives(item.name, done);
        if (req_.autoModMainBsa)
            for (const std::string& m : masters)
                LoadPluginArchives(m, done);
        done.scannedFiles.push_back(path);

        std::int32_t k = FindOrAddPluginCache(path, true, true, gPluginReader.Host());
        PluginCache& cache = gPluginCaches[std::size_t(k - 1)];
        if (cache.NeedsScan(filter)) {
            std::vector<std::string> ignored;
            gPluginReader.FindRecords(req_.typeFilter, ignored, false, cache, true);
        } else {
            Log("\r\n> File : " + path + "\r\n", 0);
            Log("> Verify : ", 0);
            Log("Caches.\r\n", kLogGreen);
        }
        if (Stopped())
            return;

        RowFillInput in;
        in.filter = filter;
        in.cacheIndex = k;
        in.masterIndexes = std::move(masterIndexes);
        in.ownIndex = item.index;
        in.gameCode = gameCode;
        in.nameCodePage = codePage != 0 && IsValidCodePage(codePage) ? codePage : req_.gameCodePage;
        Progress progress{0, CountListedRecords(cache, filter), true};
        job_.queue->SetProgress(progress);
        BuildCacheRows(in, counts_, [&](RecordRow&& row) {
            if (batch_.rows.empty())
                batch_.rows.reserve(kRowBatch);
            batch_.rows.push_back(std::move(row));
            ++progress.position;
            if (batch_.rows.size() >= kRowBatch) {
                job_.queue->Push(std::move(batch_));
                job_.queue->SetProgress(progress);
                batch_ = RowBatch{};
                LetEventsRun();
            }
            return !Stopped();
        });
        job_.queue->SetProgress(Progress{0, 0, false});
    }

    // The archives of the Data folder whose names start with the plug-in's name.
    void LoadPluginArchives(const std::string& pluginName, ScanDone& done)
    {
        if (req_.game < 0 || req_.game >= std::int32_t(gArchiveSets.size()))
            return;
        ArchiveSet& set = gArchiveSets[std::size_t(req_.game)];
        std::vector<std::string> paths;
        ListFolderEntries(req_.gameFolder + "Data", "*.*", 0, paths);
        std::vector<std::string> names;
        for (const std::string& path : paths)
            names.push_back(FileNameOfPath(path));
        for (const std::string& name : names) {
            std::int32_t kind = PluginArchiveKind(name, pluginName);
            if (kind < 0 || Stopped())
                continue;
            if (IsArchiveMarkedSkipped(req_.archiveList, name)) {
                Log("> Unpack : Archive -> " + name + " Ignore\r\n", 0);
                continue;
            }
            Log("> Unpack : Archive -> ", 0);
            Log(name, kLogGreen);
            LetEventsRun();
            std::int32_t index = set.OpenArchive(name);
            if (index > 0) {
                Log(" OK .\r\n", 0);
                done.bytes += set.ArchiveSize(kind, index);
                ++done.archives;
            } else {
                const std::string why = set.NotReadReason(name);
                Log(" NO !" + (why.empty() ? std::string() : " " + why) + "\r\n", kLogRed, kStrikeOut);
            }
            LetEventsRun();
        }
    }

    ScanJob& job_;
    const ScanRequest& req_;
    std::vector<TypeCount> counts_;
    RowBatch batch_;
};

DWORD WINAPI ScanThreadMain(LPVOID parameter)
{
    ScanRun(*static_cast<ScanJob*>(parameter)).Run();
    return 0;
}

void EnableScanControls(bool enable)
{
    for (HWND h : {gLoadOrderList, gOtherPluginList, gForm.GameTabs, gForm.PageButton, gForm.MoveUpButton,
                   gForm.MoveDownButton, gForm.RemoveFromListButton, gForm.MoveToListButton})
        if (h)
            EnableWindow(h, enable);
}

void ShowProgressBar(const Progress& p)
{
    HWND bar = gForm.ScanProgressBar;
    if (!bar)
        return;
    if (p.shown) {
        SendMessageW(bar, PBM_SETRANGE32, 0, LPARAM(std::min<std::int64_t>(p.maximum, INT_MAX)));
        SendMessageW(bar, PBM_SETPOS, WPARAM(std::min<std::int64_t>(p.position, INT_MAX)), 0);
    }
    ShowWindow(bar, p.shown ? SW_SHOWNA : SW_HIDE);
    if (gForm.StatusArea)
        ShowWindow(gForm.StatusArea, p.shown ? SW_HIDE : SW_SHOWNA);
}

// Each game's figures of its last scan, shortest form last: a tab shows only its own.
std::map<std::int32_t, std::vector<WideText>> gScanFigures;

void FinishScan(ScanDone done)
{
    std::unique_ptr<ScanJob> job = std::move(gJob);
    PublishScanActive(false);
    if (job->thread.Valid())
        WaitForSingleObject(job->thread.Get(), INFINITE);
    if (done.stopped || gShuttingDown.load())
        return;
    if (done.nothingChecked) {
        AppendScanLog(CodePageToWide("\r\n> The MOD is not checked ! \r\n", 0), kLogPurple, 0);
        EnableScanControls(true);
        ShowProgressBar({});
        return;
    }
    gScannedFiles = std::move(done.scannedFiles);
    gScanCodePage = done.lastCodePage;

    ScanFigures f;
    f.cpuMhz = gCpuMhz;
    f.freeMemory = CodePageToWide(FormatByteSize(GetMemoryStatus().ullAvailPhys), 0).Str();
    f.plugins = done.plugins;
    f.failed = done.failed;
    f.archives = done.archives;
    f.measured = CodePageToWide(FormatByteSize(done.bytes), 0).Str();
    f.elapsedMs = GetTickCount() - job->startTick;
    if (!gShuttingDown.load()) {
        std::vector<WideText>& choices = gScanFigures[job->request.game];
        choices.clear();
        for (const std::u16string& text : ScanSummaryChoices(f))
            choices.emplace_back(text);
        ShowScanFiguresOfGame(job->request.game);
    }

    ShowProgressBar({});
    EnableScanControls(true);
    HWND visible = IsWindowVisible(gOtherPluginList) ? gOtherPluginList : gLoadOrderList;
    if (visible)
        ListViewEnsureVisible(visible, ListViewGetSelectionMark(visible));
    PublishScanFinished(done.counts);
    LayoutMainWindow();
    if (gScanFinishedHook)
        gScanFinishedHook();
}

void ApplyEvent(ScanEvent& e)
{
    if (auto* line = std::get_if<LogLine>(&e)) {
        if (!gShuttingDown.load())
            AppendScanLog(CodePageToWide(line->text, 0), line->colour, line->effects);
    } else if (auto* batch = std::get_if<RowBatch>(&e)) {
        PublishRows(std::move(batch->rows));
    } else if (auto* q = std::get_if<std::shared_ptr<Question>>(&e)) {
        bool answer = false;
        if (!gShuttingDown.load() && !gJob->stop.load()) {
            if ((*q)->yesNo)
                answer = AskYesNoGbk((*q)->gbkText);
            else
                ShowOkGbk((*q)->gbkText);
        }
        std::lock_guard lock((*q)->m);
        (*q)->answered = true;
        (*q)->answer = answer;
        (*q)->cv.notify_all();
    } else if (auto* done = std::get_if<ScanDone>(&e)) {
        FinishScan(std::move(*done));
    }
}

void Drain()
{
    if (!gJob || gDraining)
        return;
    gDraining = true;
    ScanQueue::Taken taken = gJob->queue->Take();
    std::move(taken.events.begin(), taken.events.end(), std::back_inserter(gPending));
    // A worker faster than the lists would otherwise hold the UI thread for the whole backlog.
    DWORD start = GetTickCount();
    // The log draws its new lines once, when the window next paints: drawing it for each
    // line it takes held the UI thread for tens of milliseconds a line under wine.
    std::optional<HeldRedraw> logDrawing;
    while (gJob && !gPending.empty()) {
        ScanEvent e = std::move(gPending.front());
        gPending.pop_front();
        if (!std::holds_alternative<LogLine>(e))
            logDrawing.reset();  // a question's box or the scan's end shows the log as it is
        else if (!logDrawing)
            logDrawing.emplace(gForm.ScanLogBox);
        ApplyEvent(e);
        if (gJob && !gPending.empty() && GetTickCount() - start >= kDrainBudgetMs) {
            // A scan on this thread drains again at its next stop; a posted wake-up would
            // be taken by the message loop below, nesting drains without end.
            if (gJob->request.onWorker)
                PostMessageW(gWakeWindow, kScanWake, 0, 0);
            break;
        }
    }
    logDrawing.reset();
    if (!gJob)
        gPending.clear();  // the scan ended inside this batch
    if (gJob && taken.progress)
        ShowProgressBar(*taken.progress);
    if (gJob && taken.status && !gShuttingDown.load() && gStatusArea)
        gStatusArea->SetText(true, WideText(*taken.status), kStatusCell);
    gDraining = false;
    if (!gJob)
        return;
    if (!gJob->request.onWorker) {
        // Single-threaded: window events run here; the scan's own entries refuse them.
        MSG msg{};
        while (gJob && !gJob->stop.load() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

LRESULT CALLBACK WakeWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == kScanWake) {
        Drain();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND WakeWindow()
{
    if (gWakeWindow)
        return gWakeWindow;
    gWakeWindow = CreateMessageOnlyWindow(L"OrvScanWake", WakeWindowProc);
    return gWakeWindow;
}

// Single-threaded scans hold WM_CLOSE back until they have unwound; then it is sent again.
LRESULT CALLBACK DeferCloseProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR)
{
    if (msg == WM_CLOSE && gJob && !gJob->request.onWorker) {
        gCloseDeferred = true;
        gJob->stop = true;
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

void PrepareWindowForScan()
{
    EnableScanControls(false);
    ShowRecordDetailPanel(false, false);
    PublishScanStarted(&gJob->previousRows);
    if (gSaveToolbar)
        ShowWindow(gSaveToolbar, SW_HIDE);
    if (gForm.StatusArea)
        ShowWindow(gForm.StatusArea, SW_SHOWNA);
    LayoutMainWindow();
    HeldRedraw logDrawing(gForm.ScanLogBox);
    AppendScanLog(W(u"\r\n\r\n"), 0, 0);
}

std::string RowText(HWND list, int row, int column)
{
    WideText t = ListViewGetItemText(list, row, column);
    return t.IsEmptyStorage() ? std::string() : WideToCodePage(t, 0);
}

} // namespace

void ShowScanFiguresOfGame(std::int32_t game)
{
    const auto figures = gScanFigures.find(game);
    if (figures == gScanFigures.end())
        ShowVersionStatus();
    else if (gStatusArea)
        gStatusArea->SetRightTextChoices(figures->second, kLogOrange);
}

ScanRequest ScanRequestFromLists(bool checkedRows)
{
    ScanRequest r;
    HWND list = gOtherPluginList && IsWindowVisible(gOtherPluginList) ? gOtherPluginList : gLoadOrderList;
    std::vector<int> rows;
    if (list && checkedRows) {
        for (int row = ListViewGetItemCount(list) - 1; row >= 0; --row)
            if (ListViewGetCheckState(list, row) == 2)
                rows.push_back(row);
    } else if (list && ListViewGetSelectionMark(list) >= 0) {
        rows.push_back(ListViewGetSelectionMark(list));
    }
    for (int row : rows) {
        ScanPluginItem item{RowText(list, row, 1), RowText(list, row, 2), RowText(list, row, 0), {}};
        item.path = gPathResolver.FindRootOf(item.name) + item.name;
        r.plugins.push_back(std::move(item));
    }
    r.typeFilter = gTypeFilter;
    r.game = gCurrentGame;
    r.gameId = gCurrentGameId;
    auto at = [&](const auto& v) { return gCurrentGame >= 0 && std::size_t(gCurrentGame) < v.size() ? v[std::size_t(gCurrentGame)] : typename std::decay_t<decltype(v)>::value_type{}; };
    r.gameFolder = at(gGameFolders);
    r.archiveList = at(gArchiveLists);
    r.gameCodePage = at(gGameCodePages);
    if (gLoadOrderList)
        for (int row = 0; row < ListViewGetItemCount(gLoadOrderList); ++row)
            r.loadOrder.push_back({RowText(gLoadOrderList, row, 2), RowText(gLoadOrderList, row, 1)});
    r.autoModBsa = gAutoModBsa;
    r.autoModMainBsa = gAutoModMainBsa;
    r.onWorker = !gNotUseMultiThreaded;
    return r;
}

bool StartScan(ScanRequest request)
{
    if (gJob || gShuttingDown.load())
        return false;
    // "BSA Loaded" opens archives of the same sets between its window messages.
    if (LoadedArchivesBusy()) {
        AppendScanLog(LoadOrderText("> Search : \"BSA Loaded\" is still opening archives; the search was not started. "
                                    "Start it again when they are open.\r\n",
                                    u"> 搜索：\"BSA Loaded\" 仍在打开 BSA/BA2 文件，搜索未开始。请在它们打开后重新开始。\r\n"),
                      kLogOrange, 0);
        return false;
    }
    auto job = std::make_unique<ScanJob>();
    job->request = std::move(request);
    job->queue = std::make_unique<ScanQueue>(WakeWindow());
    job->startTick = GetTickCount();
    gJob = std::move(job);
    PublishScanActive(true);
    PrepareWindowForScan();
    ScanJob* raw = gJob.get();
    if (raw->request.onWorker) {
        raw->thread = UniqueHandle(CreateThread(nullptr, 0, ScanThreadMain, raw, 0, nullptr));
        if (!raw->thread.Valid())
            ScanRun(*raw).Run();  // no thread to be had: the same scan here
        return true;
    }
    HWND main = gMainWindowHandle;
    if (main)
        SetWindowSubclass(main, DeferCloseProc, 1, 0);
    ScanRun(*raw).Run();
    while (gJob.get() == raw)
        Drain();
    if (main && IsWindow(main)) {
        RemoveWindowSubclass(main, DeferCloseProc, 1);
        if (gCloseDeferred) {
            gCloseDeferred = false;
            PostMessageW(main, WM_CLOSE, 0, 0);
        }
    }
    return true;
}

void OnSearchAllSelectedMods()
{
    if (!ScanActive())
        StartScan(ScanRequestFromLists(true));
}

void OnSearchEquipInfo()
{
    if (!ScanActive())
        StartScan(ScanRequestFromLists(false));
}

void StopScanAndWait()
{
    if (!gJob)
        return;
    gJob->stop = true;
    if (!gJob->request.onWorker)
        return;  // the scan is on this thread's stack and ends as it unwinds
    HANDLE thread = gJob->thread.Get();
    // Questions waiting for an answer get No; lines and rows still queued are dropped.
    for (ScanEvent& e : gPending)
        if (auto* q = std::get_if<std::shared_ptr<Question>>(&e))
            AnswerNo(*q);
    gPending.clear();
    std::optional<int> quit;
    while (thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) {
        for (ScanEvent& e : gJob->queue->Take().events)
            if (auto* q = std::get_if<std::shared_ptr<Question>>(&e))
                AnswerNo(*q);
        MsgWaitForMultipleObjects(1, &thread, FALSE, 50, QS_ALLINPUT);
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = int(msg.wParam);
                continue;
            }
            if (msg.hwnd == gWakeWindow)
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    gJob.reset();  // closes the worker's handle
    PublishScanActive(false);
    // A quit met while waiting still ends the message loop that owns it.
    if (quit)
        PostQuitMessage(*quit);
}

namespace {

// The code editors' "Insert command" submenu shows the table's commands in the UI language.
// A menu lines up what follows its caption's first TAB on its own and draws any further TAB
// as a box, so the run of TABs that pads a caption becomes one.
void BuildInsertCommandTableAndMenu()
{
    BuildInsertCommandTable();
    SetMenuItemCaption(kMenuInsertCommand, WideText(InsertCommandMenuCaption()));
    for (int n = 1; n <= int(InsertCommandTable.size()) && n <= 16; ++n) {
        std::u16string caption = InsertCommandText(n, 1);
        caption.erase(std::unique(caption.begin(), caption.end(),
                                  [](char16_t a, char16_t b) { return a == u'\t' && b == u'\t'; }),
                      caption.end());
        SetMenuItemCaption(kMenuInsertCommand1 + n - 1, WideText(caption));
    }
}

} // namespace

void InstallScanSeams()
{
    gSeams.StopScanAndWait = StopScanAndWait;
    gPluginListActions.SearchAllSelectedMods = OnSearchAllSelectedMods;
    gPluginListActions.SearchEquipInfo = OnSearchEquipInfo;
    gSeams.BuildRecordTypeTable = BuildRecordTypeTable;
    gSeams.BuildInsertCommandTable = BuildInsertCommandTableAndMenu;
    gSeams.BuildBodySlotTables = BuildBodySlotTables;
    gSeams.ScanActive = ScanActive;
}
