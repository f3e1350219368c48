// Benchmark (not a test) of a record's detail pages, in a shown window under wine:
//   nodeinfo  BuildNodeInfoTree of a record of 20,000 fields against the least that work can
//             be: the same texts inserted under the same parents into a shown tree view
//             whose drawing is held off. Target 2x.
//   textures  a mesh naming 200 textures held in a zlib BSA of 100,000 entries: the mesh
//             loaded, its textures found and listed in the texture tree, then exported under
//             their relative paths (LoadNifResource, ExportNifTextures), against ExtractByPath
//             of the 200 known paths and a write of each. Target 1.5x.
//   orvane_record_detail_bench <scratch folder> [nodeinfo] [textures]
#include "orvane/assets/NifResources.h"
#include "orvane/assets/RecordDetail.h"

#include "core/files/FileIo.h"
#include "core/testing/LoadAverage.h"
#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/text/CodePage.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/TreeView.h"
#include "core/ui/UiResources.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/archive/ArchiveKind.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/archive/ExtractTarget.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/testing/ArchiveWriter.h"
#include "orvane/shell/GameTable.h"
#include "orvane/shell/MainForm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each measured pair runs this many times; with five rounds the median is the third sorted time.
constexpr int kRounds = 5;

// Wall time of one call, measured on the steady clock so clock changes do not skew it.
double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    // Alternate overwrites all four values, so these starting values only matter if Alternate is
    // not used.
    double oursMin = 1e9, oursMedian = 0, limitMin = 1e9, limitMedian = 0;
};

// Ours and the limit in turns (the machine is shared), min and median of each.
Figures Alternate(const std::function<void()>& ours, const std::function<void()>& limit)
{
    // a holds our times and b holds the limit's; each round runs ours first, then the limit, so
    // both see the same machine load.
    std::vector<double> a, b;
    for (int r = 0; r < kRounds; ++r) {
        a.push_back(Seconds(ours));
        b.push_back(Seconds(limit));
        std::printf("  round %d: ours %.3f s, limit %.3f s\n", r + 1, a.back(), b.back());
        // Flushed each round so progress shows during long runs even when output is piped.
        std::fflush(stdout);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // After sorting, front() is the minimum and index size / 2 is the median (index 2 of 5).
    return {a.front(), a[a.size() / 2], b.front(), b[b.size() / 2]};
}

void Report(const char* what, const Figures& f, double target)
{
    // Ratios of ours to the limit; the target is judged on the median, so one fast round cannot
    // meet it. For example, 0.9 s against 0.5 s is 1.80x, which meets a 2.0x target.
    const double min = f.oursMin / f.limitMin, median = f.oursMedian / f.limitMedian;
    std::printf("%s: ours %.3f / %.3f s, limit %.3f / %.3f s (min / median of %d): %.2fx / %.2fx, target %.1fx: %s; %s\n",
                what, f.oursMin, f.oursMedian, f.limitMin, f.limitMedian, kRounds, min, median, target,
                median <= target ? "met" : "MISSED", bench_support::LoadAverageText().c_str());
}

// Packs four characters little-endian, so the first character is the lowest byte; "DATA" gives
// 0x41544144.
std::int32_t Signature(const char* s)
{
    return std::int32_t(std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
                        std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24);
}

// A record of 20,000 fields of the kinds the tree shows differently: whole numbers, floats,
// texts (paths among them, looked up as the program does), and raw bytes of several lines.
PluginRecord LargeRecord()
{
    PluginRecord record;
    // The record type and form ID are fixed; only the field contents vary.
    record.SetType("ARMO");
    record.SetFormId(0x01012345);
    // Running offset of each field, advanced after each one by its data size plus 6.
    std::int32_t position = 1;
    // A fixed seed gives the same record in every run, so timings from separate runs compare.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::uint8_t> data;
        const char* sig = "DATA";
        // i % 5 cycles through the five kinds, giving 4,000 fields of each.
        switch (i % 5) {
        case 0: {
            std::uint32_t v = random() % 100000;
            data.assign(reinterpret_cast<std::uint8_t*>(&v), reinterpret_cast<std::uint8_t*>(&v) + 4);
            sig = "DATA";
            break;
        }
        case 1: {
            // Whole numbers divided by 7 give floats with fractions that print in plain form with
            // six digits.
            float v = float(random() % 10000) / 7.0f;
            data.assign(reinterpret_cast<std::uint8_t*>(&v), reinterpret_cast<std::uint8_t*>(&v) + 4);
            sig = "DNAM";
            break;
        }
        case 2: {
            std::string t = "Bench Field Text " + std::to_string(i);
            data.assign(t.begin(), t.end());
            // The terminating zero makes these bytes pass as text rather than raw data.
            data.push_back(0);
            sig = "FULL";
            break;
        }
        case 3: {
            std::string t = "armor\\bench\\part" + std::to_string(i) + ".nif";
            data.assign(t.begin(), t.end());
            data.push_back(0);
            sig = "MODL";
            break;
        }
        default:
            // 40 to 79 random bytes, long enough to fill several lines of raw display.
            data.resize(40 + random() % 40);
            for (auto& b : data)
                b = std::uint8_t(random());
            sig = "XRAW";
        }
        record.AddSubrecord(Signature(sig), position, std::int32_t(data.size()), data);
        position += 6 + std::int32_t(data.size());
    }
    return record;
}

struct Node {
    // Collect adds parents before their children, so this index always points to an earlier entry.
    int parent;  // index in the list, -1 for a root
    WideText text;
};

void Collect(HWND tree, HTREEITEM item, int parent, std::vector<Node>& out)
{
    // Walks siblings in order and descends into each item's children straight after the item
    // (pre-order), matching the order in which the limit inserts them.
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
        out.push_back({parent, TreeViewGetItemTextW(tree, item, true)});
        Collect(tree, TreeView_GetChild(tree, item), int(out.size()) - 1, out);
    }
}

bool NodeInfo(HWND host)
{
    const PluginRecord record = LargeRecord();
    // Our tree and the reference tree sit side by side in the shown host, so both are drawn under
    // the same conditions.
    gNodeInfoTree = CreateTreeView(host, 0x7001, {.width = 500, .height = 700});
    HWND reference = CreateTreeView(host, 0x7002, {.x = 500, .width = 500, .height = 700});
    // The first build is timed alone because it includes one-time costs; the tree it leaves in
    // gNodeInfoTree is then collected to give the limit the exact texts and parents.
    std::printf("first build %.3f s\n", Seconds([&] { BuildNodeInfoTree(record); }));
    std::fflush(stdout);
    std::vector<Node> nodes;
    Collect(gNodeInfoTree, TreeView_GetRoot(gNodeInfoTree), -1, nodes);
    std::printf("node info: %d fields, %zu tree items\n", record.SubrecordCount(), nodes.size());

    // Handles of the limit's inserted items, looked up by parent index while inserting.
    std::vector<HTREEITEM> made(nodes.size());
    const Figures f = Alternate([&] { BuildNodeInfoTree(record); },
                                [&] {
                                    {
                                        // Drawing is held only inside this scope; it resumes
                                        // before UpdateWindow, so the one repaint is part of the
                                        // limit's time.
                                        HeldRedraw held(reference);
                                        TreeView_DeleteAllItems(reference);
                                        for (std::size_t i = 0; i < nodes.size(); ++i)
                                            made[i] = TreeViewInsertItem(
                                                reference, nodes[i].parent < 0 ? nullptr : made[std::size_t(nodes[i].parent)],
                                                nodes[i].text);
                                        // Expands the first root item so the limit also pays for
                                        // showing its children.
                                        TreeView_Expand(reference, made[0], TVE_EXPAND);
                                    }
                                    UpdateWindow(reference);
                                });
    Report("node info tree of 20,000 fields", f, 2.0);
    return true;
}

// n seeds the random bytes, so each of the 200 textures has different contents.
std::vector<std::uint8_t> TextureBytes(int n)
{
    // A DDS header and 64 KiB of pixels that deflate about 2:1, as game textures do.
    std::vector<std::uint8_t> b(128 + 65536);
    std::memcpy(b.data(), "DDS ", 4);
    std::mt19937 random{std::uint32_t(n)};
    for (std::size_t i = 128; i < b.size(); ++i)
        b[i] = std::uint8_t((i & 1) ? random() & 0x0F : i >> 9);
    return b;
}

// Spreads textures over ten folders by n % 10; n = 37 gives textures\bench\set7\tex37.dds.
std::string TexturePath(int n) { return "textures\\bench\\set" + std::to_string(n % 10) + "\\tex" + std::to_string(n) + ".dds"; }

bool Textures(const fs::path& root, HWND host)
{
    const fs::path data = root / "Data";
    const fs::path bsa = data / "Bench - Textures.bsa";
    fs::create_directories(data / "meshes");
    // The archive is built only when it is missing, so later runs in the same scratch folder reuse
    // it and skip building 100,000 entries.
    if (!fs::exists(bsa)) {
        std::vector<BsaFixtureEntry> entries;
        entries.reserve(100000);
        for (int i = 0; i < 200; ++i) {
            std::string p = TexturePath(i);
            std::size_t slash = p.find_last_of('\\');
            entries.push_back({p.substr(0, slash), p.substr(slash + 1), TextureBytes(i)});
        }
        std::vector<std::uint8_t> filler(2048, 0x41);
        // 99,800 filler entries in folders of up to 1,000 (f0 holds 200..999). They make the
        // lookups search a large archive.
        for (int i = 200; i < 100000; ++i)
            entries.push_back({"textures\\filler\\f" + std::to_string(i / 1000), "t" + std::to_string(i) + ".dds", filler});
        BsaFixture fixture = WriteBsa(entries, {104, 0x7});
        if (!WriteFileBytesAtomic(FromFsPath(bsa), fixture.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", bsa.string().c_str());
            return false;
        }
    }
    // The mesh: a NIF header, then each texture path as the mesh stores it (u32 length, text).
    std::vector<std::uint8_t> mesh;
    const std::string head = "Gamebryo File Format, Version 20.2.0.7\n";
    mesh.assign(head.begin(), head.end());
    // Each path is written as a 32-bit length and its characters, followed by 24 bytes of 0x5A, so
    // the paths are not adjacent.
    for (int i = 0; i < 200; ++i) {
        std::string p = TexturePath(i);
        std::uint32_t n = std::uint32_t(p.size());
        mesh.insert(mesh.end(), reinterpret_cast<std::uint8_t*>(&n), reinterpret_cast<std::uint8_t*>(&n) + 4);
        mesh.insert(mesh.end(), p.begin(), p.end());
        mesh.insert(mesh.end(), 24, 0x5A);
    }
    const fs::path meshFile = data / "meshes" / "bench.nif";
    if (!WriteFileBytesAtomic(FromFsPath(meshFile), mesh))
        return false;

    const std::string base = PathTextOf(root);
    // Sets up the process-wide game state that the loaders read: game slot 1, its temp and data
    // folders, its archive set and the path resolver roots, all under the scratch root.
    gCurrentGame = 1;
    gCurrentGameId = "Skyrim";
    gArchiveSets.clear();
    gArchiveSets.resize(kGameCount);
    gGameTempFolders.assign(kGameCount, "");
    gGameTempFolders[1] = base + "\\Work\\SkyrimOrvTemp";
    gDataFolders.assign(kGameCount, "");
    gDataFolders[1] = base + "\\Data\\";
    gArchiveSets[1].SetDataFolder(base + "\\Data\\");
    gPathResolver.SetRoots({base + "\\Data\\"});
    gResourceTree = CreateTreeView(host, 0x7003, {.width = 500, .height = 700});
    ArchiveSet& set = gArchiveSets[1];
    // The archive is opened once, before timing, so neither side pays for opening it.
    if (set.OpenArchive("Bench - Textures.bsa") != 1) {
        std::fprintf(stderr, "the archive does not open\n");
        return false;
    }
    std::printf("textures: 200 named in a mesh, archive of %d entries, %.1f MB\n", 100000,
                double(fs::file_size(bsa)) / 1e6);

    const fs::path oursOut = root / "export-ours";
    const fs::path limitOut = root / "export-limit";
    std::size_t oursWritten = 0, limitWritten = 0;
    double loadSeconds = 0;
    const Figures f = Alternate(
        [&] {
            // Each round clears its output folder and forgets the loaded mesh, so every round
            // loads, lists and writes everything again.
            fs::remove_all(oursOut);
            ForgetNifResource();
            std::wstring reason;
            // Only the last round's load time survives in loadSeconds; it is printed as a
            // breakdown and does not enter the figures.
            loadSeconds = Seconds([&] {
                if (LoadNifResource("meshes\\bench.nif", "Alone", -1, 0, nullptr, &reason).empty())
                    std::fprintf(stderr, "mesh not loaded: %ls\n", reason.c_str());
            });
            // Counts as written the entries not returned by ExportNifTextures.
            oursWritten = gNifTextureEntries.size() - ExportNifTextures(gNifTextureEntries, 0, PathTextOf(oursOut)).size();
        },
        [&] {
            fs::remove_all(limitOut);
            limitWritten = 0;
            for (int i = 0; i < 200; ++i) {
                ArchiveLookup lookup;
                // The limit knows the 200 paths in advance and skips any entry it cannot extract;
                // such a miss lowers limitWritten and fails the run.
                if (!set.ExtractByPath(kArchiveBsa, TexturePath(i), false, EntryData::Contents, lookup))
                    continue;
                limitWritten += WriteFileCreatingFolders(PathTextOf(limitOut) + "\\" + TexturePath(i),
                                                         lookup.data.bytes) == 1;
            }
        });
    std::printf("textures written: ours %zu, limit %zu; of ours, the last round's mesh load and texture listing %.3f s\n",
                oursWritten, limitWritten, loadSeconds);
    Report("200 textures of a mesh from a 100,000-entry zlib BSA", f, 1.5);
    // The timings are only trusted when both sides wrote all 200 textures.
    return oursWritten == 200 && limitWritten == 200;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvane_record_detail_bench <scratch folder> [nodeinfo] [textures]\n");
        return 2;
    }
    // All files go in a subfolder of the given scratch folder, which is created if missing.
    const fs::path root = fs::path(argv[1]) / "record-detail-bench";
    fs::create_directories(root);
    // With no part names every part runs; otherwise only the parts named on the command line run.
    bool all = argc == 2, ok = true;
    auto wants = [&](const wchar_t* part) {
        return all || std::any_of(argv + 2, argv + argc, [&](const wchar_t* a) { return std::wcscmp(a, part) == 0; });
    };
    InitUiResources();
    FillGameTable();
    // The host window is shown so that tree items are really laid out and drawn.
    UniqueWindow host = CreateTopLevelWindow({.text = W(u"bench"), .width = 1000, .height = 720});
    ShowWindow(host.Get(), SW_SHOW);
    gMainWindowHandle = host.Get();
    if (wants(L"nodeinfo"))
        ok = NodeInfo(host.Get()) && ok;
    if (wants(L"textures"))
        ok = Textures(root, host.Get()) && ok;
    // The global window handle is cleared before host is destroyed at scope end.
    gMainWindowHandle = nullptr;
    return ok ? 0 : 1;
}
