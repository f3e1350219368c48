// Marlune's benchmark (run under wine, not a test): an archive of 100,000 entries in 5,000
// folders, one of them holding 20,000 files, written under the folder given. In one run:
//   (a) opening it until the tree is filled, against BsaReader::Open + the 5,000 folders
//       made + 5,000 tree items inserted;
//   (b) showing the big folder (its rows painted), in the report view and the icon view, against
//       an owner-data list of the same look given the rows' count and painted; rounds in turns,
//       min and median, the first round alone;
//   (c) exporting the big folder, against BsaReader::Extract + a write per entry.
// ORV_BENCH_RUNS sets the rounds of (b) (default 7); a second argument "noexport" leaves (c) out.
#include "marlune/BrowserRows.h"
#include "marlune/BsaBrowserWindow.h"
#include "core/files/FileIo.h"
#include "core/files/SystemServices.h"
#include "core/testing/BenchSamples.h"
#include "core/testing/LoadAverage.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/TreeView.h"
#include "core/ui/UiResources.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 5000;
constexpr int kEntries = 100000;
constexpr int kBigFolderFiles = 20000;
constexpr char kKey[] = "Software\\qelvo\\MarluneBenchmark";

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Pump()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

std::vector<std::uint8_t> Contents(int i)
{
    std::string text = "entry " + std::to_string(i) + " ";
    while (text.size() < 600)
        text += "some text that packs well " + std::to_string(i % 97) + " ";
    return {text.begin(), text.end()};
}

std::string FolderName(int f) { return f == 0 ? "meshes\\big" : "meshes\\f" + std::to_string(f); }

// The ready texts of the big folder's rows, which the limit's owner-data list is answered from.
struct ReadyTexts {
    std::wstring name, offset, size, hash;
};
const std::vector<ReadyTexts>* gReady = nullptr;

LRESULT CALLBACK LimitHostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NOTIFY && gReady && reinterpret_cast<NMHDR*>(lp)->code == LVN_GETDISPINFOW) {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(lp)->item;
        if (item.iItem < 0 || std::size_t(item.iItem) >= gReady->size() || item.iSubItem < 0 || item.iSubItem > 3)
            return 0;
        if (item.mask & LVIF_IMAGE)
            item.iImage = item.iSubItem == 0 ? 1 : -1;
        const ReadyTexts& t = (*gReady)[std::size_t(item.iItem)];
        const std::wstring* cells[] = {&t.name, &t.offset, &t.size, &t.hash};
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
            lstrcpynW(item.pszText, cells[item.iSubItem]->c_str(), item.cchTextMax);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

struct ShowResults {
    bench_support::Samples ours, limit, held, leave;
};

// The big folder shown and painted in one view of our window, against an owner-data list
// of the same size, style, columns and images given the rows' count and painted, its owner
// answering from ready texts (the least a list can do to show the rows). In the report view
// also, for scale, a list that holds its rows, given them with ready texts and painted.
// Rounds in turns: another folder shown before each of ours, the lists emptied before
// theirs, each window brought to the top before its turn.
ShowResults MeasureShow(BsaBrowserWindow& window, HWND host, std::vector<ReadyTexts>& ready, bool reportView, int rounds)
{
    if (window.ReportView() != reportView)
        SendMessageW(window.Handle(), WM_COMMAND, kListViewCommand, 0);
    const HTREEITEM meshes = TreeViewGetChild(window.Tree(), TreeViewGetRoot(window.Tree()));
    HTREEITEM big = TreeViewGetChild(window.Tree(), meshes);
    while (big && TreeViewGetItemTextW(window.Tree(), big, true) != WideText(u"big", true))
        big = TreeView_GetNextSibling(window.Tree(), big);
    HTREEITEM small = TreeViewGetChild(window.Tree(), meshes);
    if (small == big)
        small = TreeView_GetNextSibling(window.Tree(), small);

    RECT ourList{};
    GetWindowRect(window.List(), &ourList);
    const auto makeList = [&](int id, DWORD style) {
        const HWND list = CreateListView(host, id, {.style = LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | style,
                                                    .listExStyle = LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT,
                                                    .x = 316, .y = 8, .width = int(ourList.right - ourList.left),
                                                    .height = int(ourList.bottom - ourList.top), .exStyle = WS_EX_CLIENTEDGE});
        struct Column {
            const char16_t* title;
            int format;
            int width;
        };
        for (const Column& c : {Column{u"File Name", LVCFMT_LEFT, 200}, Column{u"Offset", LVCFMT_CENTER, kBrowserOffsetWidth},
                                Column{u"Size", LVCFMT_CENTER, kBrowserSizeWidth},
                                Column{u"Hash", LVCFMT_RIGHT, kBrowserHashWidth}})
            ListViewInsertColumn(list, W(c.title), {.width = c.width, .format = c.format});
        ListView_SetImageList(list, ListView_GetImageList(window.List(), LVSIL_SMALL), LVSIL_SMALL);
        ListView_SetImageList(list, ListView_GetImageList(window.List(), LVSIL_NORMAL), LVSIL_NORMAL);
        ListView_SetIconSpacing(list, LOWORD(ListView_GetItemSpacing(window.List(), FALSE)),
                                HIWORD(ListView_GetItemSpacing(window.List(), FALSE)));
        return list;
    };
    // The name column fills what the others leave, as the shown rows' scroll bar changes it.
    const auto fitNameColumn = [&](HWND list) {
        if (reportView)
            ListViewSetColumnWidth(list, 0, GetClientWidth(list) - kBrowserOffsetWidth - kBrowserSizeWidth - kBrowserHashWidth);
    };
    const HWND virtualList = makeList(10, LVS_OWNERDATA | (reportView ? LVS_REPORT : LVS_ICON | LVS_AUTOARRANGE));
    const HWND heldList = reportView ? makeList(11, LVS_REPORT) : nullptr;
    const auto insertReady = [&] {
        SendMessageW(heldList, WM_SETREDRAW, FALSE, 0);
        LVITEMW item{};
        for (std::size_t i = 0; i < ready.size(); ++i) {
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = int(i);
            item.iSubItem = 0;
            item.iImage = 1;
            item.pszText = ready[i].name.data();
            ListView_InsertItem(heldList, &item);
            item.mask = LVIF_TEXT;
            std::wstring* columns[] = {&ready[i].offset, &ready[i].size, &ready[i].hash};
            for (int c = 0; c < 3; ++c) {
                item.iSubItem = c + 1;
                item.pszText = columns[c]->data();
                SendMessageW(heldList, LVM_SETITEMW, 0, LPARAM(&item));
            }
        }
        SendMessageW(heldList, WM_SETREDRAW, TRUE, 0);
        fitNameColumn(heldList);
        UpdateWindow(heldList);
    };
    const auto toTop = [](HWND w) {
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Pump();
    };
    const auto showOnly = [&](HWND shown) {
        for (HWND list : {virtualList, heldList})
            if (list)
                ShowWindow(list, list == shown ? SW_SHOW : SW_HIDE);
        toTop(host);
    };
    ShowResults results;
    for (int round = 0; round < rounds; ++round) {
        // Leaving the big folder for a small one (from the second round on, after the big one).
        toTop(window.Handle());
        if (round > 0) {
            results.leave.Time([&] {
                TreeViewSelectItem(window.Tree(), small);
                UpdateWindow(window.List());
            });
        } else {
            TreeViewSelectItem(window.Tree(), small);
        }
        toTop(window.Handle());
        results.ours.Time([&] {
            TreeViewSelectItem(window.Tree(), big);
            UpdateWindow(window.List());
        });

        ListView_SetItemCount(virtualList, 0);
        fitNameColumn(virtualList);
        showOnly(virtualList);
        results.limit.Time([&] {
            SendMessageW(virtualList, WM_SETREDRAW, FALSE, 0);
            ListView_SetItemCount(virtualList, int(ready.size()));
            ListView_Arrange(virtualList, LVA_DEFAULT);
            SendMessageW(virtualList, WM_SETREDRAW, TRUE, 0);
            fitNameColumn(virtualList);
            UpdateWindow(virtualList);
        });

        if (heldList) {
            ListView_DeleteAllItems(heldList);
            fitNameColumn(heldList);
            showOnly(heldList);
            results.held.Time(insertReady);
        }
    }
    DestroyWindow(virtualList);
    if (heldList)
        DestroyWindow(heldList);
    return results;
}

void PrintShow(const char* what, const ShowResults& r, int rounds)
{
    bench_support::Report(what, r.ours, "an owner-data list given the rows' count", r.limit, 2,
                          bench_support::Decide::ByClock);
    std::printf("  first round: ours %.3f s, limit %.3f s, ratio %.2f (a process's first rows land in fresh memory)\n",
                r.ours.wall[0], r.limit.wall[0], r.ours.wall[0] / r.limit.wall[0]);
    if (!r.leave.wall.empty())
        std::printf("  leaving it for a folder of a few files: %.3f / %.3f s (min / median)\n",
                    bench_support::Samples::Min(r.leave.wall), bench_support::Samples::Median(r.leave.wall));
    if (!r.held.wall.empty())
        std::printf("  for scale, a list that holds its rows, given them with ready texts: %.3f / %.3f s (min / median), "
                    "first round %.3f s\n",
                    bench_support::Samples::Min(r.held.wall), bench_support::Samples::Median(r.held.wall), r.held.wall[0]);
    std::printf("  %d rounds, %s\n", rounds, bench_support::LoadAverageText().c_str());
}

void Row(const char* what, double ours, double limit, bool speed)
{
    std::printf("%-44s ours %8.3f s  limit %8.3f s  %s %.2f, %s\n", what, ours, limit, speed ? "speed ratio" : "ratio",
                speed ? limit / ours : ours / limit, bench_support::LoadAverageText().c_str());
}

// The three measures and their limits; the readers and the window keep the archive open
// until this returns.
void Measure(const fs::path& scratch, int rounds, bool exportToo)
{
    std::vector<BsaFixtureEntry> entries;
    entries.reserve(kEntries);
    for (int i = 0; i < kBigFolderFiles; ++i)
        entries.push_back({FolderName(0), "file" + std::to_string(i) + ".nif", Contents(i), false});
    for (int i = kBigFolderFiles; i < kEntries; ++i)
        entries.push_back({FolderName(1 + (i - kBigFolderFiles) % (kFolders - 1)), "file" + std::to_string(i) + ".dds",
                           Contents(i), false});
    const fs::path archive = scratch / "bench.bsa";
    {
        const BsaFixture fixture = WriteBsa(entries, {104, 0x7});
        WriteBytesToFile(FromFsPath(archive), fixture.bytes);
    }
    entries.clear();
    const WideText archivePath = WideText::FromWide(archive.wstring());
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\qelvo\\MarluneBenchmark");

    // (a) Open to a filled tree, against the reader, the folders and the tree items alone.
    BsaBrowserOptions options;
    options.tempFolder = WideText::FromWide((scratch / "temp").wstring());
    options.settingsKey = kKey;
    const fs::path exportFolder = scratch / "export";
    fs::create_directories(exportFolder);
    options.dialogs.chooseFolder = [&](HWND, const WideText&, const WideText&) { return WideText::FromWide(exportFolder.wstring()); };
    options.dialogs.report = [](HWND, const WideText& text) { std::printf("report: %s\n", WideToUtf8(text).c_str()); };
    BsaBrowserWindow window(options);
    window.Create();
    Pump();
    const double openOurs = Seconds([&] { window.OpenArchive(archivePath); });

    UniqueWindow host = CreateTopLevelWindow({.text = W(u"limit"), .width = 873, .height = 655, .windowProc = LimitHostProc});
    const HWND tree = CreateTreeView(host.Get(), 1, {.x = 8, .y = 8, .width = 300, .height = 600});
    const double openLimit = Seconds([&] {
        BsaReader reader;
        reader.Open(archivePath);
        const fs::path mirror = scratch / "limit-mirror";
        CreateDirectoryW(mirror.c_str(), nullptr);
        CreateDirectoryW((mirror / "meshes").c_str(), nullptr);
        SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
        const HTREEITEM root = TreeViewInsertItem(tree, TVI_ROOT, W(u"bench.bsa"));
        const HTREEITEM meshes = TreeViewInsertItem(tree, root, W(u"meshes"));
        for (const BsaFolderRecord& folder : reader.FolderRecords()) {
            const std::wstring name = CodePageToWide(folder.name, 0).WStr();
            CreateDirectoryW((mirror / name).c_str(), nullptr);
            TreeViewInsertItem(tree, meshes, WideText::FromWide(name.substr(7)));
        }
        SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    });

    // (b) The big folder shown, in the report view and in the icon view.
    BsaReader reader;
    reader.Open(archivePath);
    BsaFolderRecord bigRecord;
    reader.ListFolder("meshes\\big", &bigRecord, nullptr, nullptr);
    std::vector<ReadyTexts> ready;
    ready.reserve(bigRecord.fileNumbers.size());
    for (std::int32_t k : bigRecord.fileNumbers) {
        const BsaFileRecord& f = reader.FileRecords()[std::size_t(k - 1)];
        const FileRowTexts t = FileRowTextsOf(f);
        ready.push_back({CodePageToWide(f.name, 0).WStr(), {t.offset.begin(), t.offset.end()},
                         {t.size.begin(), t.size.end()}, {t.hash.begin(), t.hash.end()}});
    }
    gReady = &ready;
    const ShowResults report = MeasureShow(window, host.Get(), ready, true, rounds);
    const ShowResults icons = MeasureShow(window, host.Get(), ready, false, rounds);
    gReady = nullptr;
    const int rows = ListViewGetItemCount(window.List());

    std::printf("archive: %d entries, %zu folders; big folder: %d rows\n", kEntries, reader.FolderRecords().size(), rows);
    Row("(a) open to a filled tree", openOurs, openLimit, false);
    PrintShow("(b) show the big folder, report view", report, rounds);
    PrintShow("(b) show the big folder, icon view", icons, rounds);
    std::fflush(stdout);

    // (c) Exporting the big folder, against the reader's extraction and a write per entry.
    if (exportToo) {
        ListView_SetItemState(window.List(), -1, LVIS_SELECTED, LVIS_SELECTED);
        const double exportOurs = Seconds([&] { SendMessageW(window.Handle(), WM_COMMAND, kExportFileCommand, 0); });
        const fs::path limitFolder = scratch / "export-limit";
        fs::create_directories(limitFolder);
        const double exportLimit = Seconds([&] {
            for (std::int32_t k : bigRecord.fileNumbers) {
                const EntryBytes bytes = reader.Extract(k);
                const std::wstring name = CodePageToWide(reader.FileRecords()[std::size_t(k - 1)].name, 0).WStr();
                WriteBytesToFile(WideText::FromWide((limitFolder / name).wstring()), bytes.bytes);
            }
        });
        std::size_t exported = 0;
        for (const auto& e : fs::directory_iterator(exportFolder))
            exported += e.is_regular_file();
        std::printf("%zu files exported\n", exported);
        Row("(c) export the big folder", exportOurs, exportLimit, true);
    }
    DestroyWindow(window.Handle());
}

} // namespace

int main(int argc, char** argv)
{
    const bool noExport = argc == 3 && std::string_view(argv[2]) == "noexport";
    if (argc != 2 && !noExport) {
        std::fprintf(stderr, "usage: marlune_benchmark <scratch folder> [noexport]\n");
        return 2;
    }
    const char* runs = std::getenv("ORV_BENCH_RUNS");
    InitUiResources();
    const fs::path scratch = fs::absolute(argv[1]);
    fs::remove_all(scratch);
    fs::create_directories(scratch / "temp");
    Measure(scratch, runs ? std::max(1, std::atoi(runs)) : 7, !noExport);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\qelvo\\MarluneBenchmark");
    std::error_code error;
    fs::remove_all(scratch, error);
    if (error)
        std::printf("the scratch folder %s stays: %s\n", scratch.string().c_str(), error.message().c_str());
    return 0;
}
