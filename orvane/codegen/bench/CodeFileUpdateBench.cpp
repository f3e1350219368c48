// Benchmark (not a test): the load-order update of batch code files ("UpdateTXT" clicked on
// Orvane's real main window) against the least that work can be, in one run under wine.
// A scratch Skyrim Special Edition holds 1,000 generated plug-ins (every third a light one)
// and 100 automatically updated code files of 1,000 headers x 20 codes each, half UTF-8
// with its mark and half in the game's code page (1252, so each file keeps its form and
// every round does the same work). The reference reads each file, rebases it through a map
// of the same load-order list made once, encodes it and writes it atomically.
//   code_file_update_bench <scratch folder>
#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/codegen/BatchCodeText.h"
#include "orvane/codegen/CodeFiles.h"
#include "orvane/codegen/RecordActions.h"
#include "core/testing/LoadAverage.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/native/ProcessSupport.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/UiResources.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/game/CurrentGamePluginHost.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPlugins = 1000;
constexpr int kFiles = 100;
constexpr int kHeaders = 1000;
constexpr int kCodes = 20;
constexpr int kRounds = 5;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void PutU32(std::string& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(char(std::uint8_t(v >> (8 * i))));
}

void PutSub(std::string& b, const char* sig, const std::string& data)
{
    b.append(sig, 4);
    b.push_back(char(std::uint8_t(data.size())));
    b.push_back(char(std::uint8_t(data.size() >> 8)));
    b += data;
}

// A plug-in of a header record naming Skyrim.esm, flagged light or not.
void WritePlugin(const fs::path& path, bool light)
{
    std::string data;
    PutSub(data, "HEDR", std::string(12, '\0'));
    PutSub(data, "MAST", std::string("Skyrim.esm") + '\0');
    PutSub(data, "DATA", std::string(8, '\0'));
    std::string file = "TES4";
    PutU32(file, std::uint32_t(data.size()));
    PutU32(file, light ? 0x200 : 0);
    for (int i = 0; i < 3; ++i)
        PutU32(file, 0);
    file += data;
    std::ofstream(path, std::ios::binary).write(file.data(), std::streamsize(file.size()));
}

std::string PluginName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "Mod%04d.esp", i);
    return name;
}

std::string FileName(int f)
{
    char name[32];
    std::snprintf(name, sizeof name, "auto%03d.txt", f);
    return name;
}

// 1,000 headers, each followed by 20 codes whose index digits are stale; a comment with a
// character outside ASCII in each block.
std::string CodeFileBytes(int f, bool utf8)
{
    std::string text = utf8 ? "\xEF\xBB\xBF" : "";
    const char* armour = utf8 ? "; R\xC3\xBCstung" : "; R\xFCstung";
    char line[64];
    for (int h = 0; h < kHeaders; ++h) {
        text += "#" + PluginName((h * 7 + f) % kPlugins) + "\r\n";
        text += armour;
        text += "\r\n";
        for (int c = 0; c < kCodes; ++c) {
            std::snprintf(line, sizeof line, "player.additem %02X%06X %d\r\n", (h + c) & 0xFF, (h * kCodes + c) & 0xFFF,
                          c + 1);
            text += line;
        }
    }
    return text;
}

// The reference's lookup: the load-order list read once into a map.
PluginIndexLookup ListLookup()
{
    auto map = std::make_shared<std::map<std::u16string, std::u16string, std::less<>>>();
    for (int i = 0, n = ListViewGetItemCount(gLoadOrderList); i < n; ++i) {
        std::u16string name(ListViewGetItemText(gLoadOrderList, i, 1).View());
        for (char16_t& c : name)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + 32);
        map->emplace(std::move(name), std::u16string(ListViewGetItemText(gLoadOrderList, i, 2).View()));
    }
    return [map](std::u16string_view name) -> std::optional<std::u16string> {
        auto it = map->find(name);
        return it == map->end() ? std::nullopt : std::optional<std::u16string>(it->second);
    };
}

// Read, rebase, encode in the form read, write atomically; the number of files written.
int Reference(const std::vector<WideText>& paths)
{
    const PluginIndexLookup lookup = ListLookup();
    RebaseOptions options;
    options.lightGame = true;
    int written = 0;
    for (const WideText& path : paths) {
        std::vector<std::uint8_t> bytes = ReadFileBytesWide(path);
        CodeFileText read = ReadCodeFile(bytes, 1252, 1252);
        std::optional<std::u16string> rebased = RebaseCodeText(read.text, lookup, options);
        if (!rebased)
            continue;
        std::optional<std::vector<std::uint8_t>> out = EncodeCodeFile(*rebased, read.encoding);
        if (out && WriteFileBytesAtomic(path, *out))
            ++written;
    }
    return written;
}

// "UpdateTXT" as a click on the tools toolbar reaches the main window.
void ClickUpdateTxt()
{
    NMMOUSE click{};
    click.hdr.hwndFrom = gToolsToolbar;
    click.hdr.idFrom = UINT_PTR(GetDlgCtrlID(gToolsToolbar));
    click.hdr.code = NM_CLICK;
    click.dwItemSpec = 3;
    SendMessageW(gMainWindowHandle, WM_NOTIFY, click.hdr.idFrom, LPARAM(&click));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: code_file_update_bench <scratch folder>\n");
        return 2;
    }
    const fs::path root = fs::path(argv[1]) / "code-file-update-bench";
    fs::create_directories(root / "Skyrim" / "Data");
    fs::create_directories(root / "profile");
    fs::create_directories(root / "Orvane");
    std::ofstream(root / "Skyrim" / "SkyrimSE.exe").put('\0');  // the Special Edition's rules
    std::string pluginsTxt, autoList;
    for (int i = 0; i < kPlugins; ++i) {
        WritePlugin(root / "Skyrim" / "Data" / PluginName(i), i % 3 == 2);
        pluginsTxt += "*" + PluginName(i) + "\r\n";
    }
    std::ofstream(root / "profile" / "plugins.txt", std::ios::binary) << pluginsTxt;
    std::uintmax_t bytes = 0;
    std::vector<WideText> paths;
    for (int f = 0; f < kFiles; ++f) {
        const fs::path path = root / "Skyrim" / FileName(f);
        const std::string text = CodeFileBytes(f, f % 2 == 0);
        std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
        bytes += text.size();
        paths.push_back(WideText::FromWide(path.wstring()));
        autoList += FileName(f) + ",";
    }
    const std::string base = PathTextOf(root);
    std::ofstream(root / "Orvane" / "Orvane.ini", std::ios::binary)
        << "[Options]\r\nGames=1\r\nEasyMode=0\r\n[PathSkyrim]\r\n1=" << base << "\\Skyrim\\\r\n2=" << base
        << "\\profile\\\r\n[CodePage]\r\nSkyrim=1252\r\n[AutoUpdateTXT]\r\nSkyrim=" << autoList << "\r\n";

    InitProcessSupport();
    InitUiResources();
    InstallCurrentGamePluginHost();
    InstallBrowserSeams();
    InstallCodegenSeams();
    int failures = 0;
    gCodeFileMessage = [&failures](const WideText&, UINT, const WideText&) {
        ++failures;
        return 0;
    };
    RunStartUpIn(WideText::FromWide((root / "Orvane").wstring()));
    if (!gMainWindowHandle) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    if (gCurrentGameId != "Skyrim") {
        SendMessageW(gForm.GameTabs, TCM_SETCURSEL, 1, 0);
        OnGameTabChanged();
    }
    for (auto until = Clock::now() + std::chrono::seconds(60);
         ListViewGetItemCount(gLoadOrderList) < kPlugins && Clock::now() < until;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpPendingMessages();
    }
    const int rows = ListViewGetItemCount(gLoadOrderList);
    std::printf("%d plug-ins listed, %d code files of %d headers x %d codes (%.1f MB, half UTF-8 with mark)\n", rows,
                kFiles, kHeaders, kCodes, double(bytes) / (1 << 20));
    if (rows < kPlugins) {
        std::fprintf(stderr, "the load-order list did not fill\n");
        return 1;
    }

    // The first update moves every stale index; the rounds after it rewrite the same text, as
    // a user's repeated update does. The machine is shared: the best of several, in turns.
    ClickUpdateTxt();
    double bestOurs = 1e9, bestReference = 1e9;
    int written = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = Clock::now();
        ClickUpdateTxt();
        bestOurs = std::min(bestOurs, Seconds(t0));
        t0 = Clock::now();
        written = Reference(paths);
        bestReference = std::min(bestReference, Seconds(t0));
    }
    const double ratio = bestOurs / bestReference;
    std::printf("UpdateTXT %.3f s (%d failures), reference %.3f s (%d files written): %.2fx (best of %d), "
                "limit 2x: %s; %s\n",
                bestOurs, failures, bestReference, written, ratio, kRounds, ratio <= 2.0 ? "met" : "MISSED",
                bench_support::LoadAverageText().c_str());
    SendMessageW(gMainWindowHandle, WM_CLOSE, 0, 0);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return failures == 0 ? 0 : 1;
}
