// Marlune's benchmark (run under wine, not a test): an archive of 100,000 entries in 5,000
// folders, one of them holding 20,000 files, written under the folder given. In one run:
//   (a) opening it until the tree is filled, against BsaReader::Open + the 5,000 folders
//       made + 5,000 tree items inserted;
//   (b) showing the big folder, against inserting its rows with ready texts;
//   (c) exporting the big folder, against BsaReader::Extract + a write per entry.
#include "marlune/BrowserRows.h"
#include "marlune/BsaBrowserWindow.h"
#include "core/files/FileIo.h"
#include "core/files/SystemServices.h"
#include "core/testing/LoadAverage.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/TreeView.h"
#include "core/ui/UiResources.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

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

void Row(const char* what, double ours, double limit, bool speed)
{
    std::printf("%-44s ours %8.3f s  limit %8.3f s  %s %.2f, %s\n", what, ours, limit, speed ? "speed ratio" : "ratio",
                speed ? limit / ours : ours / limit, bench_support::LoadAverageText().c_str());
}

// The three measures and their limits; the readers and the window keep the archive open
// until this returns.
void Measure(const fs::path& scratch)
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

    UniqueWindow host = CreateTopLevelWindow({.text = W(u"limit"), .width = 873, .height = 655});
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

    // (b) The big folder shown (report view), against its rows inserted with ready texts.
    SendMessageW(window.Handle(), WM_COMMAND, kListViewCommand, 0);
    HTREEITEM big = TreeViewGetChild(window.Tree(), TreeViewGetChild(window.Tree(), TreeViewGetRoot(window.Tree())));
    while (big && TreeViewGetItemTextW(window.Tree(), big, true) != WideText(u"big", true))
        big = TreeView_GetNextSibling(window.Tree(), big);
    const double showOurs = Seconds([&] { TreeViewSelectItem(window.Tree(), big); });
    const int rows = ListViewGetItemCount(window.List());

    const HWND list = CreateListView(host.Get(), 2, {.style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                                                     .listExStyle = LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT,
                                                     .x = 316, .y = 8, .width = 540, .height = 600});
    for (const char16_t* title : {u"File Name", u"Offset", u"Size", u"Hash"})
        ListViewInsertColumn(list, W(title));
    BsaReader reader;
    reader.Open(archivePath);
    BsaFolderRecord bigRecord;
    reader.ListFolder("meshes\\big", &bigRecord, nullptr, nullptr);
    struct Texts {
        std::wstring name, offset, size, hash;
    };
    std::vector<Texts> ready;
    for (std::int32_t k : bigRecord.fileNumbers) {
        const BsaFileRecord& f = reader.FileRecords()[std::size_t(k - 1)];
        const FileRowTexts t = FileRowTextsOf(f);
        ready.push_back({CodePageToWide(f.name, 0).WStr(), {t.offset.begin(), t.offset.end()},
                         {t.size.begin(), t.size.end()}, {t.hash.begin(), t.hash.end()}});
    }
    const double showLimit = Seconds([&] {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        ListView_SetItemCount(list, int(ready.size()));
        LVITEMW item{};
        for (std::size_t i = 0; i < ready.size(); ++i) {
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = int(i);
            item.iSubItem = 0;
            item.iImage = 1;
            item.pszText = ready[i].name.data();
            ListView_InsertItem(list, &item);
            item.mask = LVIF_TEXT;
            std::wstring* columns[] = {&ready[i].offset, &ready[i].size, &ready[i].hash};
            for (int c = 0; c < 3; ++c) {
                item.iSubItem = c + 1;
                item.pszText = columns[c]->data();
                SendMessageW(list, LVM_SETITEMW, 0, LPARAM(&item));
            }
        }
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    });

    // (c) Exporting the big folder, against the reader's extraction and a write per entry.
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

    std::printf("archive: %d entries, %zu folders; big folder: %d rows, %zu files exported\n", kEntries,
                reader.FolderRecords().size(), rows, exported);
    Row("(a) open to a filled tree", openOurs, openLimit, false);
    Row("(b) show the big folder", showOurs, showLimit, false);
    Row("(c) export the big folder", exportOurs, exportLimit, true);
    DestroyWindow(window.Handle());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: marlune_benchmark <scratch folder>\n");
        return 2;
    }
    InitUiResources();
    const fs::path scratch = fs::absolute(argv[1]);
    fs::remove_all(scratch);
    fs::create_directories(scratch / "temp");
    Measure(scratch);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\qelvo\\MarluneBenchmark");
    std::error_code error;
    fs::remove_all(scratch, error);
    if (error)
        std::printf("the scratch folder %s stays: %s\n", scratch.string().c_str(), error.message().c_str());
    return 0;
}
