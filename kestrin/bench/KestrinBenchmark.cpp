// Kestrin's benchmark (run by hand under wine, see docs/benchmarks.md): a generated BA2 of
// 100,000 entries in deep folders, and in one run (a) opening it and drawing the list's first
// screen against Ba2Reader::Open plus a plain owner-data list view of the same size given the
// same count and painted once, (b) the tree view against inserting what it shows (the top
// level and the first folder's items, texts ready) into a tree view and painting it, (c)
// export all against Extract and a write per entry.
// KestrinBenchmark.exe <scratch folder> [entries] [export entries]
#include "kestrin/Ba2BrowserModel.h"
#include "gamedata/archive/ExtractTarget.h"
#include "kestrin/Ba2BrowserWindow.h"
#include "core/files/SystemServices.h"
#include "core/testing/LoadAverage.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/WindowCalls.h"
#include "core/ui/TreeView.h"
#include "core/ui/UiResources.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const Ba2Reader* gLimitReader = nullptr;

// The limit list's owner: the entry's name for column 0, as stored (the names are ASCII).
LRESULT CALLBACK LimitWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == LVN_GETDISPINFOW) {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(lp)->item;
        if ((item.mask & LVIF_TEXT) && item.cchTextMax > 0) {
            std::string_view name = item.iSubItem == 0 && gLimitReader ? gLimitReader->Name(item.iItem + 1) : "";
            name = name.substr(0, std::size_t(item.cchTextMax - 1));
            std::copy(name.begin(), name.end(), item.pszText);
            item.pszText[name.size()] = L'\0';
        }
        return 0;
    }
    return DefWindowProcW(window, message, wp, lp);
}


double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Pump()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    const fs::path scratch = argv[1];
    const int count = argc > 2 ? _wtoi(argv[2]) : 100000;
    fs::create_directories(scratch);
    const int exportCount = argc > 3 ? _wtoi(argv[3]) : count;
    auto writeArchive = [](const fs::path& path, int n) {
        std::vector<Ba2GeneralEntry> entries;
        for (int i = 0; i < n; ++i) {
            const std::string name = "Meshes\\Set" + std::to_string(i % 7) + "\\Group" + std::to_string(i % 61) +
                                     "\\Part" + std::to_string(i % 997) + "\\Piece" + std::to_string(i) +
                                     (i % 3 ? ".nif" : ".dds");
            entries.push_back({name, std::vector<std::uint8_t>(64, std::uint8_t(i)), false});
        }
        const auto bytes = WriteBa2General(entries).bytes;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    const fs::path archive = scratch / L"bench.ba2";
    writeArchive(archive, count);
    // Creating a file under wine takes milliseconds, so the export may use fewer entries.
    const fs::path exportArchive = scratch / L"export.ba2";
    writeArchive(exportArchive, exportCount);
    const WideText archivePath = WideText::FromWide(archive.wstring());
    EnableDpiAwareness();
    InitUiResources();

    const std::string loadAtStart = bench_support::LoadAverageText();

    // (a) Both sides open the archive in a reader that opened it before, and paint a list of
    // the same size, style and columns; the limit answers each row with its name alone.
    const fs::path exportRoot = scratch / L"ours";
    Ba2BrowserOptions options;
    options.commandLine = W(u"Kestrin.exe");
    options.seams.chooseFolder = [&](const WideText&, const WideText&, HWND) {
        return WideText::FromWide(exportRoot.wstring());
    };
    options.seams.openWithShell = [](HWND, const WideText&) { return true; };
    options.seams.showMessage = [](HWND, const WideText&) {};
    auto browser = Ba2BrowserWindow::Create(std::move(options));
    Pump();
    const RECT listRect = GetClientRectCopy(browser->List());
    RegisterWindowClass(W(u"KestrinBenchLimit"), LimitWindowProc);
    UniqueWindow limitHost = CreateTopLevelWindow(
        {.className = W(u"KestrinBenchLimit"), .text = W(u"limit"), .width = listRect.right + 40, .height = listRect.bottom + 60});
    HWND limitList = CreateListView(limitHost.Get(), 1,
                                    {.style = LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS |
                                              LVS_OWNERDATA,
                                     .width = listRect.right,
                                     .height = listRect.bottom});
    const int widths[] = {500, 80, 60, 80, 60};
    for (int width : widths)
        ListViewInsertColumn(limitList, W(u"column"), {.width = width});
    Ba2Reader reader;
    gLimitReader = &reader;
    (void)reader.Open(archivePath);
    Pump();
    double openLimit = 1e9, openOurs = 1e9, paintOnly = 1e9;
    // The window's first two opens fill readers that never held an archive (fresh memory);
    // from the third on, it reads into the room of the archive shown two opens before.
    double firstOpens[2] = {};
    for (int run = 0; run < 7; ++run) {
        SendMessageW(limitList, LVM_SETITEMCOUNT, 0, 0);
        Pump();
        auto start = std::chrono::steady_clock::now();
        (void)reader.Open(archivePath);
        SendMessageW(limitList, LVM_SETITEMCOUNT, WPARAM(reader.FileCount()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        InvalidateRect(limitList, nullptr, TRUE);
        UpdateWindow(limitList);
        openLimit = std::min(openLimit, Seconds(start));
        Pump();

        start = std::chrono::steady_clock::now();
        browser->OpenArchive(archivePath);
        UpdateWindow(browser->List());
        openOurs = std::min(openOurs, Seconds(start));
        if (run < 2)
            firstOpens[run] = Seconds(start);
        Pump();
        start = std::chrono::steady_clock::now();
        InvalidateRect(browser->List(), nullptr, TRUE);
        UpdateWindow(browser->List());
        paintOnly = std::min(paintOnly, Seconds(start));
    }

    // (b) What the tree view shows once built: the top level, the first top-level folder
    // opened. The limit inserts those items, their texts and parents known beforehand.
    std::vector<std::u16string> names;
    for (std::int32_t i = 1; i <= reader.FileCount(); ++i)
        names.push_back(DecodeEntryName(reader.Name(i)));
    const auto nodes = BuildEntryTreeModel(names);
    std::int32_t firstTop = -1;
    for (std::size_t n = 0; n < nodes.size() && firstTop < 0; ++n)
        if (nodes[n].parent < 0)
            firstTop = std::int32_t(n);
    std::vector<std::size_t> shown;
    for (std::size_t n = 0; n < nodes.size(); ++n)
        if (nodes[n].parent < 0 || nodes[n].parent == firstTop)
            shown.push_back(n);
    browser->OnToolbarCommand(kCommandTreeView);
    const RECT treeRect = GetClientRectCopy(browser->Tree());
    browser->OnToolbarCommand(kCommandListView);
    UniqueWindow host = CreateTopLevelWindow({.text = W(u"limit"), .width = treeRect.right + 40, .height = treeRect.bottom + 60});
    HWND limitTree = CreateTreeView(host.Get(), 1, {.width = treeRect.right, .height = treeRect.bottom});
    double treeLimit = 1e9, treeOurs = 1e9, treeItems = 1e9;
    const std::int32_t treeNames = reader.FileCount();
    for (int run = 0; run < 7; ++run) {
        // What the limit is given: the items shown, made from the archive's names as the
        // window makes them (the top level, then the first folder's items).
        auto start = std::chrono::steady_clock::now();
        {
            EntryTreeLevels levels(reader.FileCount(), [&](std::int32_t k) { return reader.Name(k); });
            const auto top = levels.Items(EntryTreeLevels::kTopLevel);
            if (!top.empty() && top.front().entry == 0)
                (void)levels.Items(top.front().folder);
        }
        treeItems = std::min(treeItems, Seconds(start));
        TreeViewDeleteItem(limitTree, TVI_ROOT);
        Pump();
        start = std::chrono::steady_clock::now();
        SendMessageW(limitTree, WM_SETREDRAW, FALSE, 0);
        std::vector<HTREEITEM> items(nodes.size());
        for (std::size_t n : shown)
            items[n] = TreeViewInsertItem(limitTree, nodes[n].parent < 0 ? TVI_ROOT : items[std::size_t(nodes[n].parent)],
                                          WideText(nodes[n].text), {.image = 0, .lParam = nodes[n].entry});
        if (firstTop >= 0)
            TreeViewExpand(limitTree, items[std::size_t(firstTop)]);
        SendMessageW(limitTree, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(limitTree, nullptr, TRUE);
        UpdateWindow(limitTree);
        treeLimit = std::min(treeLimit, Seconds(start));

        browser->OpenArchive(archivePath);  // back to an empty tree
        browser->OnToolbarCommand(kCommandListView);
        Pump();
        start = std::chrono::steady_clock::now();
        browser->OnToolbarCommand(kCommandTreeView);
        UpdateWindow(browser->Tree());
        treeOurs = std::min(treeOurs, Seconds(start));
        browser->OnToolbarCommand(kCommandListView);
        Pump();
    }
    const std::string loadAfterViews = bench_support::LoadAverageText();

    // (c)
    (void)reader.Open(WideText::FromWide(exportArchive.wstring()));
    browser->OpenArchive(WideText::FromWide(exportArchive.wstring()));
    Pump();
    const fs::path limitRoot = scratch / L"limit";
    auto start = std::chrono::steady_clock::now();
    for (std::int32_t i = 1; i <= reader.FileCount(); ++i) {
        const auto target = JoinInsideFolder(WideText::FromWide(limitRoot.wstring()), WideText(DecodeEntryName(reader.Name(i))));
        const EntryBytes data = reader.Extract(i);
        std::error_code ec;
        fs::create_directories(fs::path(target->WStr()).parent_path(), ec);
        WriteBytesToFile(*target, data.bytes);
    }
    const double exportLimit = Seconds(start);
    fs::create_directories(exportRoot);
    start = std::chrono::steady_clock::now();
    browser->OnToolbarCommand(kCommandExportAll);
    const double exportOurs = Seconds(start);

    std::printf("entries: %d (export: %d); %s at the start, %s after (a) and (b), %s at the end\n", count, exportCount,
                loadAtStart.c_str(), loadAfterViews.c_str(), bench_support::LoadAverageText().c_str());
    std::printf("(a) open + first list screen: %.1f ms (repainting that screen alone: %.1f ms); limit: Ba2Reader::Open + "
                "a plain owner-data list of the same size set to that count and painted once: %.1f ms; ratio %.2f "
                "(target 1.5; best of 7); the window's first two opens, into fresh memory: %.1f and %.1f ms\n",
                openOurs * 1e3, paintOnly * 1e3, openLimit * 1e3, openOurs / openLimit, firstOpens[0] * 1e3,
                firstOpens[1] * 1e3);
    std::printf("(b) tree view: %.1f ms; limit: inserting the %zu items it shows (top level, first folder opened) and "
                "painting: %.1f ms; ratio %.2f (target 1.5; best of 7); making those items from the %d names, which "
                "the limit is given: %.1f ms\n",
                treeOurs * 1e3, shown.size(), treeLimit * 1e3, treeOurs / treeLimit, treeNames, treeItems * 1e3);
    std::printf("(c) export all: %.2f s; Extract + write: %.2f s; speed %.2f of the limit (target 0.8)\n", exportOurs,
                exportLimit, exportLimit / exportOurs);
    std::error_code ec;
    fs::remove_all(limitRoot, ec);
    fs::remove_all(exportRoot, ec);
    return 0;
}
