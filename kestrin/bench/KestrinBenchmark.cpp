// Kestrin's benchmark (run by hand under wine, see README): a generated BA2 of 100,000 entries
// in deep folders, and in one run (a) opening it and drawing the list's first screen against
// Ba2Reader::Open, (b) the tree view against inserting the same items with their parents
// known, (c) export all against Extract and a write per entry.
// KestrinBenchmark.exe <scratch folder> [entries] [export entries]
#include "kestrin/Ba2BrowserModel.h"
#include "gamedata/archive/ExtractTarget.h"
#include "kestrin/Ba2BrowserWindow.h"
#include "core/files/SystemServices.h"
#include "core/ui/NativeWindows.h"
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

    // (a)
    double openLimit = 1e9, openOurs = 1e9;
    Ba2Reader reader;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        (void)reader.Open(archivePath);
        openLimit = std::min(openLimit, Seconds(start));
    }
    const fs::path exportRoot = scratch / L"ours";
    Ba2BrowserOptions options;
    options.commandLine = W(u"Kestrin.exe");
    options.seams.chooseFolder = [&](const WideText&, HWND) { return WideText::FromWide(exportRoot.wstring()); };
    options.seams.openWithShell = [](HWND, const WideText&) {};
    options.seams.showMessage = [](HWND, const WideText&) {};
    auto browser = Ba2BrowserWindow::Create(std::move(options));
    Pump();
    double paintOnly = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        browser->OpenArchive(archivePath);
        UpdateWindow(browser->List());
        openOurs = std::min(openOurs, Seconds(start));
        Pump();
        start = std::chrono::steady_clock::now();
        InvalidateRect(browser->List(), nullptr, TRUE);
        UpdateWindow(browser->List());
        paintOnly = std::min(paintOnly, Seconds(start));
    }

    // (b) The same items in a second tree, parents known beforehand.
    std::vector<std::u16string> names;
    for (std::int32_t i = 1; i <= reader.FileCount(); ++i)
        names.push_back(DecodeEntryName(reader.Name(i)));
    const auto nodes = BuildEntryTreeModel(names);
    UniqueWindow host = CreateTopLevelWindow({.text = W(u"limit"), .width = 800, .height = 660});
    HWND limitTree = CreateTreeView(host.Get(), 1, {.width = 800, .height = 600});
    double treeLimit = 1e9, treeOurs = 1e9;
    for (int run = 0; run < 3; ++run) {
        TreeViewDeleteItem(limitTree, TVI_ROOT);
        auto start = std::chrono::steady_clock::now();
        SendMessageW(limitTree, WM_SETREDRAW, FALSE, 0);
        std::vector<HTREEITEM> items(nodes.size());
        for (std::size_t n = 0; n < nodes.size(); ++n)
            items[n] = TreeViewInsertItem(limitTree, nodes[n].parent < 0 ? TVI_ROOT : items[std::size_t(nodes[n].parent)],
                                          WideText(nodes[n].text), {.image = 0, .lParam = nodes[n].entry});
        SendMessageW(limitTree, WM_SETREDRAW, TRUE, 0);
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

    std::printf("entries: %d (export: %d)\n", count, exportCount);
    std::printf("(a) open + first list screen: %.1f ms (repainting that screen alone: %.1f ms); Ba2Reader::Open: %.1f ms;"
                " ratio %.2f (target 1.5)\n",
                openOurs * 1e3, paintOnly * 1e3, openLimit * 1e3, openOurs / openLimit);
    std::printf("(b) tree view: %.1f ms; inserting the same items: %.1f ms; ratio %.2f (target 2)\n", treeOurs * 1e3,
                treeLimit * 1e3, treeOurs / treeLimit);
    std::printf("(c) export all: %.2f s; Extract + write: %.2f s; speed %.2f of the limit (target 0.8)\n", exportOurs,
                exportLimit, exportLimit / exportOurs);
    std::error_code ec;
    fs::remove_all(limitRoot, ec);
    fs::remove_all(exportRoot, ec);
    return 0;
}
