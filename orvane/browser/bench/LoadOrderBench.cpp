// Benchmark (not a test): LoadPluginList into the lists of a shown window, on generated
// plug-ins named after every line of a real plugins.txt (about 1 GB, master chains), against
// the least that work can be: reading each plug-in's header record and top-level group
// labels and inserting the same rows into a shown list with its drawing held off. Then the
// same list with no light plug-in (most past the last full index) against the first, and one
// edit (a move) of the list against the least an edit must do: the rows it shows put into a
// shown list with drawing held off, no file read. Rounds taken in turns; the thread's CPU
// time, min and median, so that a busy machine neither flatters nor spoils a ratio.
//   loadorder_bench <scratch folder> <plugins.txt to name the plug-ins after>
#include "orvane/browser/LoadOrderWindow.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/UniqueHandle.h"
#include "core/testing/BenchSamples.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/RichEdit.h"
#include "core/ui/UiResources.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/shell/GameTable.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace fs = std::filesystem;

namespace {

void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

void PutSub(std::vector<std::uint8_t>& b, const char* sig, const std::vector<std::uint8_t>& data)
{
    b.insert(b.end(), sig, sig + 4);
    b.push_back(std::uint8_t(data.size()));
    b.push_back(std::uint8_t(data.size() >> 8));
    b.insert(b.end(), data.begin(), data.end());
}

// A plug-in whose header names its masters, then groups of the given total size.
void WritePlugin(const fs::path& path, const std::vector<std::string>& masters, std::uint64_t bodyBytes,
                 std::uint32_t flags)
{
    std::vector<std::uint8_t> data;
    PutSub(data, "HEDR", std::vector<std::uint8_t>(12, 0));
    for (const std::string& m : masters) {
        std::vector<std::uint8_t> z(m.begin(), m.end());
        z.push_back(0);
        PutSub(data, "MAST", z);
        PutSub(data, "DATA", std::vector<std::uint8_t>(8, 0));
    }
    std::vector<std::uint8_t> file = {'T', 'E', 'S', '4'};
    PutU32(file, std::uint32_t(data.size()));
    PutU32(file, flags);
    for (int i = 0; i < 3; ++i)
        PutU32(file, 0);
    file.insert(file.end(), data.begin(), data.end());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    static const char* labels[] = {"ARMO", "WEAP", "NPC_", "BOOK", "CELL"};
    const std::uint64_t groupBytes = std::max<std::uint64_t>(bodyBytes / 5, 24);
    std::vector<char> zeros(1 << 20, 0);
    for (const char* label : labels) {
        std::vector<std::uint8_t> head = {'G', 'R', 'U', 'P'};
        PutU32(head, std::uint32_t(groupBytes));
        head.insert(head.end(), label, label + 4);
        for (int i = 0; i < 3; ++i)
            PutU32(head, 0);
        out.write(reinterpret_cast<const char*>(head.data()), 24);
        for (std::uint64_t left = groupBytes - 24; left > 0;) {
            std::uint64_t n = std::min<std::uint64_t>(left, zeros.size());
            out.write(zeros.data(), std::streamsize(n));
            left -= n;
        }
    }
}

using bench_support::Report;
using bench_support::Samples;

// The machine's load average where the system gives it (wine on Linux), else nothing.
std::string LoadAverage()
{
    std::ifstream in("Z:\\proc\\loadavg");
    std::string one, five, fifteen;
    if (!(in >> one >> five >> fifteen))
        return "unknown";
    return one + " " + five + " " + fifteen;
}

HWND MakeList(HWND parent, int id)
{
    HWND list = CreateListView(parent, id, {.width = 600, .height = 280});
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    for (const char16_t* title : {u"Note", u"MOD Name", u"0x", u"Num", u"info"})
        ListViewInsertColumn(list, W(title), {.width = 100});
    return list;
}

// The reference: header record and group labels by reads at offsets, the same rows inserted.
std::size_t Reference(const std::vector<std::string>& names, const std::string& data, HWND list)
{
    HeldRedraw held(list);
    ListViewClear(list);
    std::size_t groups = 0;
    int row = 0;
    for (const std::string& name : names) {
        UniqueHandle file(CreateFileW(CodePageToWideBare(data + name, 0).WStr().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr));
        if (!file.Valid())
            continue;
        LARGE_INTEGER size{};
        GetFileSizeEx(file.Get(), &size);
        std::uint8_t head[24];
        DWORD done = 0;
        ReadFile(file.Get(), head, 24, &done, nullptr);
        std::uint32_t dataSize = 0;
        std::memcpy(&dataSize, head + 4, 4);
        std::vector<std::uint8_t> header(24 + dataSize);
        SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN);
        ReadFile(file.Get(), header.data(), DWORD(header.size()), &done, nullptr);
        std::uint64_t pos = 24 + dataSize;
        while (pos + 24 <= std::uint64_t(size.QuadPart)) {
            LARGE_INTEGER at{};
            at.QuadPart = LONGLONG(pos);
            SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN);
            if (!ReadFile(file.Get(), head, 24, &done, nullptr) || done != 24 || std::memcmp(head, "GRUP", 4) != 0)
                break;
            std::uint32_t groupSize = 0;
            std::memcpy(&groupSize, head + 4, 4);
            ++groups;
            pos += groupSize;
        }
        int r = ListViewInsertItem(list, W(u""), row++, {.stateImage = 1});
        ListViewSetItemText(list, r, 1, CodePageToWideBare(name, 0));
        ListViewSetItemText(list, r, 2, W(u"00"));
        ListViewSetItemText(list, r, 3, W(u"0"));
        ListViewSetItemText(list, r, 4, W(u""));
    }
    return groups;
}

// The rows a list shows, every cell.
std::vector<std::vector<WideText>> ShownRows(HWND list)
{
    std::vector<std::vector<WideText>> rows;
    for (int r = 0, n = ListViewGetItemCount(list); r < n; ++r) {
        rows.emplace_back();
        for (int c = 0; c < 5; ++c)
            rows.back().push_back(ListViewGetItemText(list, r, c));
    }
    return rows;
}

// The least an edit must do: the rows it shows put into a shown list, drawing held off.
void PutRows(HWND list, const std::vector<std::vector<WideText>>& rows)
{
    HeldRedraw held(list);
    ListViewClear(list);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        int row = ListViewInsertItem(list, rows[r][0], int(r), {.stateImage = 1});
        for (int c = 1; c < 5; ++c)
            ListViewSetItemText(list, row, c, rows[r][std::size_t(c)]);
    }
}

// Lets the window draw what the last measure changed, outside the times: each measure pays
// for its own drawing only.
void Settle(HWND window)
{
    UpdateWindow(window);
    PumpPendingMessages();
}

int RowNamed(HWND list, std::u16string_view name)
{
    for (int r = 0, n = ListViewGetItemCount(list); r < n; ++r)
        if (ListViewGetItemText(list, r, 1).View() == name)
            return r;
    return -1;
}

// Writes the scratch game under root: plug-ins named after the lines, plugins.txt listing
// them all active. allFull: no plug-in light-flagged, so most lie past the last full index.
std::uint64_t MakeGame(const fs::path& root, const std::vector<std::string>& names, bool allFull)
{
    fs::create_directories(root / "Skyrim" / "Data");
    fs::create_directories(root / "profile");
    std::ofstream(root / "Skyrim" / "SkyrimSE.exe").put('\0');  // the Special Edition's rules
    // Every tenth plug-in heads a chain: the next nine name it, and it names the previous head.
    // Heads and .esm files are full plug-ins, the rest light (.esp flagged 0x200), as in a
    // Special Edition order of this length.
    std::uint64_t total = 0;
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::vector<std::string> masters{"Skyrim.esm"};
        if (i % 10)
            masters.push_back(names[i - i % 10]);
        else if (i)
            masters.push_back(names[i - 10]);
        std::uint64_t body = (i % 100 == 0) ? 30ull << 20 : (700ull << 10);  // ten of 30 MB
        const fs::path file = root / "Skyrim" / "Data" / fs::path(CodePageToWideBare(names[i], 0).WStr());
        const bool full = allFull || i % 10 == 0 || LowerPluginName(names[i]).ends_with(".esm");
        if (!fs::exists(file))
            WritePlugin(file, masters, body, full ? 0 : 0x200);
        total += fs::file_size(file);
        text += "*" + names[i] + "\r\n";
    }
    std::ofstream out(root / "profile" / "plugins.txt", std::ios::binary);
    out.write(text.data(), std::streamsize(text.size()));
    return total;
}

void UseGame(const fs::path& root)
{
    const std::string base = PathTextOf(root);
    gGameFolders[1] = base + "\\Skyrim\\";
    gDataFolders[1] = base + "\\Skyrim\\Data\\";
    gPluginsTxtFolders[1] = base + "\\profile\\";
}

int PastLastIndex()
{
    int past = 0;
    for (int r = 0, n = ListViewGetItemCount(gLoadOrderList); r < n; ++r)
        past += ListViewGetItemText(gLoadOrderList, r, 2).View() == u"--";
    return past;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: loadorder_bench <scratch folder> <plugins.txt>\n");
        return 2;
    }
    const fs::path root = fs::path(argv[1]) / "loadorder-bench";
    const fs::path fullRoot = fs::path(argv[1]) / "loadorder-bench-full";
    const auto lines = ReadFileBytesWide(FromFsPath(fs::path(argv[2])));
    PluginsTxt source = ParsePluginsTxt(lines, false);
    std::vector<std::string> names;
    for (const PluginsTxtLine& line : source.lines)
        if (!line.name.empty() && line.kind != PluginsTxtLineKind::Comment)
            names.push_back(line.name);
    const std::uint64_t total = MakeGame(root, names, false);
    MakeGame(fullRoot, names, true);

    InitUiResources();
    FillGameTable();
    gGameFolders.assign(kGameCount, "");
    gDataFolders.assign(kGameCount, "");
    gPluginsTxtFolders.assign(kGameCount, "");
    gCurrentGame = 1;
    gCurrentGameId = "Skyrim";
    // Shown, as the user meets it: a list that draws every row as it comes is what was slow.
    UniqueWindow host = CreateTopLevelWindow({.text = W(u"bench"), .width = 800, .height = 600});
    ShowWindow(host.Get(), SW_SHOW);
    gMainWindowHandle = host.Get();
    gLoadOrderList = MakeList(host.Get(), kLoadOrderListId);
    gOtherPluginList = MakeList(host.Get(), kOtherPluginListId);
    gForm.ScanLogBox = CreateRichEdit(host.Get(), kScanLogBoxId, 0, 300, 600, 150);
    // The arrow buttons beside the selected row, which every move places again.
    for (auto [button, id, arrow] : {std::tuple{&gForm.MoveUpButton, kMoveUpButtonId, u"\u2191"},
                                     std::tuple{&gForm.MoveDownButton, kMoveDownButtonId, u"\u2193"},
                                     std::tuple{&gForm.RemoveFromListButton, kRemoveFromListButtonId, u"\u2190"},
                                     std::tuple{&gForm.MoveToListButton, kMoveToListButtonId, u"\u2192"}})
        *button = CreateButton(host.Get(), id, {.width = 16, .height = 16, .caption = W(arrow)});
    HWND referenceList = MakeList(host.Get(), 1);

    std::printf("%zu plug-ins, %.2f GB; load average %s\n", names.size(), double(total) / (1 << 30),
                LoadAverage().c_str());
    // Backups of plugins.txt before the first edit go beside the scratch games.
    gSettingsPath = FromFsPath(fs::path(argv[1]) / "Orvane.ini");
    constexpr int kRounds = 7;
    // A sample of the edit is this many moves (up, then down again): one is shorter than the
    // tick of the thread's CPU clock.
    constexpr int kMoves = 10;
    Samples ours, reference, allFull, edit, editLimit;
    std::size_t groups = 0;
    int rows = 0, pastRows = 0, past = 0, referenceRows = 0, editRows = 0;
    for (int run = 0; run < kRounds; ++run) {
        UseGame(root);
        Settle(host.Get());
        ours.Time([] { LoadPluginList(); });
        rows = ListViewGetItemCount(gLoadOrderList);
        Settle(host.Get());
        reference.Time([&] { groups = Reference(names, gDataFolders[1], referenceList); });
        referenceRows = ListViewGetItemCount(referenceList);
        // One plug-in moved up and back down, as a user clicks the arrows beside it.
        const int row = RowNamed(gLoadOrderList, u"FISS.esp");
        ListViewSetSelectionMark(gLoadOrderList, row > 0 ? row : 1);
        SetListViewRowSelected(gLoadOrderList, row > 0 ? row : 1, true);
        Settle(host.Get());
        edit.Time([] {
            for (int m = 0; m < kMoves; ++m)
                m % 2 ? MovePluginDown() : MovePluginUp();
        });
        const auto shown = ShownRows(gLoadOrderList);
        editRows = int(shown.size());
        Settle(host.Get());
        editLimit.Time([&] {
            for (int m = 0; m < kMoves; ++m)
                PutRows(referenceList, shown);
        });
        // The same list with every plug-in full: most have no index left.
        UseGame(fullRoot);
        Settle(host.Get());
        allFull.Time([] { LoadPluginList(); });
        pastRows = ListViewGetItemCount(gLoadOrderList);
        past = PastLastIndex();
    }
    std::printf("%d rounds; load average now %s\n", kRounds, LoadAverage().c_str());
    char what[160], limitWhat[160];
    std::snprintf(what, sizeof what, "LoadPluginList (%d rows)", rows);
    std::snprintf(limitWhat, sizeof limitWhat, "headers and group labels read, the rows inserted (%d rows, %zu groups)",
                  referenceRows, groups);
    bool met = Report(what, ours, limitWhat, reference, 2.0);
    std::snprintf(what, sizeof what, "LoadPluginList, all full (%d rows, %d past FD)", pastRows, past);
    met = Report(what, allFull, "the same list with none past FD", ours, 2.0) && met;
    std::snprintf(what, sizeof what, "%d moves of FISS.esp (%d rows)", kMoves, editRows);
    std::snprintf(limitWhat, sizeof limitWhat, "the rows put into a shown list %d times, drawing held off", kMoves);
    met = Report(what, edit, limitWhat, editLimit, 2.0) && met;
    gMainWindowHandle = nullptr;
    return met ? 0 : 1;
}
