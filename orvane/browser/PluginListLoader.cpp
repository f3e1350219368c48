// LoadPluginList: plugins.txt and the plug-in files into the two plug-in lists, with a
// coloured log of every step in ScanLogBox.
#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/PluginScan.h"

#include "core/files/FileSearch.h"
#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"
#include "core/files/UniqueHandle.h"
#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/RichEdit.h"
#include "core/ui/StatusArea.h"
#include "core/ui/UiState.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/game/ArchiveStringsLookup.h"
#include "gamedata/game/GamePathSet.h"
#include "gamedata/plugin/PluginOutline.h"
#include "gamedata/plugin/PluginReader.h"
#include "orvane/browser/LoadOrder.h"
#include "orvane/shell/DetailPanel.h"
#include "orvane/shell/GameTable.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/Seams.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

OrvanePluginHost gOrvanePluginHost;
std::string gPluginsTxtText;
PluginsTxt gPluginsTxt;
bool gPluginsTxtUnreadable = false;
int gScanRow = -1;
std::string gScanPluginName;

namespace {

bool gLoading = false;

GameArchivesStringsLookup gArchiveStrings;

void Log(std::string_view text, std::uint32_t colour = kLogBlack, bool strike = false)
{
    ScanLogAppend(text, colour, strike);
}

// While the lists load, the log box draws at most every quarter second: under wine each
// coloured piece made it draw whole there and then, and the notices of a long list took
// longer than reading its plug-ins.
class LogDrawing {
public:
    LogDrawing() { held_.emplace(gForm.ScanLogBox); }
    // Before pending events run: lets the box draw what it got when it last did a quarter
    // second ago; Resume holds it again.
    bool LetDraw()
    {
        if (std::chrono::steady_clock::now() - drawn_ < std::chrono::milliseconds(250))
            return false;
        held_.reset();
        return true;
    }
    void Resume()
    {
        drawn_ = std::chrono::steady_clock::now();
        held_.emplace(gForm.ScanLogBox);
    }

private:
    std::optional<HeldRedraw> held_;
    std::chrono::steady_clock::time_point drawn_ = std::chrono::steady_clock::now();
};
std::optional<LogDrawing> gLogDrawing;  // while a load runs

// Lets pending window events run; false when the main window went away meanwhile.
bool Pump(int step)
{
    if (gForm.ScanProgressBar)
        SendMessageW(gForm.ScanProgressBar, PBM_SETPOS, WPARAM(step), 0);
    const bool draw = gLogDrawing && gLogDrawing->LetDraw();
    const bool pumped = PumpPendingMessages();
    if (draw && gLogDrawing)
        gLogDrawing->Resume();
    if (!pumped)
        return false;
    return !gShuttingDown && gMainWindowHandle && IsWindow(gMainWindowHandle);
}

void Enable(HWND window, bool on)
{
    if (window)
        EnableWindow(window, on);
}

void SetLoadControlsEnabled(bool on)
{
    for (HWND w : {gForm.GameTabs, gLoadOrderList, gOtherPluginList, gSaveToolbar, gForm.PageButton,
                   gForm.MoveUpButton, gForm.MoveDownButton, gForm.RemoveFromListButton, gForm.MoveToListButton})
        Enable(w, on);
}

} // namespace

std::optional<PluginFileInfo> ReadPluginFileInfo(const std::string& path)
{
    WideText wide = CodePageToWideBare(path, 0);
    UniqueHandle file(CreateFileW(wide.WStr().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr));
    // Not GetFileInformationByHandle: under wine it made the load of a thousand plug-ins take
    // three times as long.
    LARGE_INTEGER size{};
    FILETIME written{};
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &size) || !GetFileTime(file.Get(), nullptr, nullptr, &written))
        return std::nullopt;
    auto readAt = [&](std::uint64_t offset, std::span<std::uint8_t> into) {
        LARGE_INTEGER at{};
        at.QuadPart = LONGLONG(offset);
        DWORD done = 0;
        return SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) &&
               ReadFile(file.Get(), into.data(), DWORD(into.size()), &done, nullptr) && done == into.size();
    };
    std::optional<PluginOutline> outline = ReadPluginOutline(readAt, std::uint64_t(size.QuadPart));
    if (!outline)
        return std::nullopt;
    PluginFileInfo info;
    info.header = std::move(outline->header);
    gPluginReader.FillGroupTypes(info.header, outline->groupLabels);
    info.writeTime = std::int64_t(ULARGE_INTEGER{{written.dwLowDateTime, written.dwHighDateTime}}.QuadPart);
    info.size = std::int64_t(size.QuadPart);
    return info;
}

namespace {

struct FoundPlugin {
    std::string name;
    std::string path;
};

// The files of every search root, listed once: which root holds a plain file name is then
// known without asking the file system again for each plugins.txt line. The roots'
// sub-folders come from the same listing.
class RootListing {
public:
    explicit RootListing(const std::vector<std::string>& roots) : roots_(roots), names_(roots.size())
    {
        for (std::size_t r = 0; r < roots.size(); ++r) {
            FolderEntries entries = ListFilesAndFolders(std::string_view(roots[r]).substr(0, roots[r].size() - 1));
            for (std::string& path : entries.files) {
                std::string name = FileNameOfPath(path);
                names_[r].insert(LowerPluginName(name));
                files_.push_back({std::move(name), std::move(path)});
            }
            for (std::string& folder : entries.folders)
                subFolders_.push_back(std::move(folder) + "\\");
        }
    }
    // Each root's sub-folders, root + name + "\", as PathResolver lists them.
    const std::vector<std::string>& SubFolders() const { return subFolders_; }
    // As PathResolver::FindRootOf: the last root holding the name, or empty.
    std::string RootOf(const std::string& name) const
    {
        if (name.find_first_of("\\/:") != std::string::npos)
            return gPathResolver.FindRootOf(name);
        std::string lower = LowerPluginName(RemoveAsterisks(name));
        for (std::size_t r = roots_.size(); r-- > 0;)
            if (names_[r].contains(lower))
                return roots_[r];
        return {};
    }
    // The plug-in files (.esp, .esm and, where they exist, .esl) in root order.
    std::vector<FoundPlugin> Plugins(bool light) const
    {
        std::vector<FoundPlugin> found;
        for (const FoundPlugin& f : files_) {
            std::string ext = LowerPluginName(ExtensionAfterDot(f.name));
            if (ext == "esp" || ext == "esm" || (light && ext == "esl"))
                found.push_back(f);
        }
        return found;
    }

private:
    std::vector<std::string> roots_;
    std::vector<std::set<std::string>> names_;
    std::vector<FoundPlugin> files_;
    std::vector<std::string> subFolders_;
};

// What the last load found: the search folders' files and each plug-in header it read, by
// lower-case path. An edit makes the lists from them: no plug-in is read again until the
// next load (a refresh, a game switch, the master flag, a restored backup).
class LoadedFiles : public PluginHeaderSource {
public:
    explicit LoadedFiles(const std::vector<std::string>& roots) : listing_(roots) {}
    const RootListing& Listing() const { return listing_; }
    bool Exists(const std::string& name) override { return !listing_.RootOf(name).empty(); }
    // From the root that holds the name, as the game finds it.
    std::optional<PluginFileInfo> Read(const std::string& name) override
    {
        std::string root = listing_.RootOf(name);
        if (root.empty())
            return std::nullopt;
        return At(root + name);
    }
    const std::optional<PluginFileInfo>& At(const std::string& path)
    {
        auto [it, added] = infos_.try_emplace(LowerPluginName(path));
        if (added)
            it->second = ReadPluginFileInfo(path);
        return it->second;
    }

private:
    RootListing listing_;
    std::map<std::string, std::optional<PluginFileInfo>> infos_;
};
std::unique_ptr<LoadedFiles> gLoaded;
// The load order that gLoadOrderList shows, game master first (row r shows entry n - 1 - r).
std::vector<LoadOrderEntry> gShown;

LoadedFiles& Loaded()
{
    if (!gLoaded)
        gLoaded = std::make_unique<LoadedFiles>(gPathResolver.GetRoots());
    return *gLoaded;
}

WideText Remark(const std::string& name)
{
    std::string value = ReadSetting("ModRemark" + gCurrentGameId, WideToUtf8(CodePageToWideBare(name, 0)), "");
    return Utf8ToWide(value, true);
}

void SetRow(HWND list, int row, const std::string& name, const std::string& index, const std::string& num,
            const std::string& info, LPARAM flags)
{
    ListViewSetItemText(list, row, 0, Remark(name));
    ListViewSetItemText(list, row, 1, CodePageToWideBare(name, 0));
    ListViewSetItemText(list, row, 2, CodePageToWideBare(index, 0));
    ListViewSetItemText(list, row, 3, CodePageToWideBare(num, 0));
    ListViewSetItemText(list, row, 4, CodePageToWideBare(info, 0));
    ListViewSetItemParam(list, row, flags);
}

void AppendRow(HWND list, const std::string& name, const std::string& index, const std::string& num,
               const std::string& info, LPARAM flags)
{
    int row = ListViewInsertItem(list, Remark(name), ListViewGetItemCount(list),
                                 {.stateImage = 1, .lParam = flags});
    ListViewSetItemText(list, row, 1, CodePageToWideBare(name, 0));
    ListViewSetItemText(list, row, 2, CodePageToWideBare(index, 0));
    ListViewSetItemText(list, row, 3, CodePageToWideBare(num, 0));
    ListViewSetItemText(list, row, 4, CodePageToWideBare(info, 0));
}

std::string RowName(HWND list, int row)
{
    return LowerPluginName(WideToCodePage(ListViewGetItemText(list, row, 1), 0));
}

bool SameRow(const LoadOrderEntry& a, const LoadOrderEntry& b)
{
    return a.name == b.name && a.indexText == b.indexText && a.numText == b.numText && a.info == b.info &&
           LoadOrderRowFlags(a) == LoadOrderRowFlags(b);
}

// The load order into gLoadOrderList, last plug-in on top. checked: the lower-case names
// whose rows get a check mark; nothing: every row unchecked, as a load makes them. With the
// row count unchanged only the rows that differ are written (a move changes two or three);
// their check marks go with the names, those of the other rows stay.
void ShowLoadOrder(std::vector<LoadOrderEntry> order, std::set<std::string>* checked = nullptr)
{
    const int n = int(order.size());
    if (checked && n == ListViewGetItemCount(gLoadOrderList) && std::size_t(n) == gShown.size()) {
        std::vector<int> changed;
        for (int r = 0; r < n; ++r)
            if (!SameRow(order[std::size_t(n - 1 - r)], gShown[std::size_t(n - 1 - r)]))
                changed.push_back(r);
        for (int r : changed)
            if (ListViewGetCheckState(gLoadOrderList, r) == 2)
                checked->insert(RowName(gLoadOrderList, r));
        for (int r : changed) {
            const LoadOrderEntry& e = order[std::size_t(n - 1 - r)];
            SetRow(gLoadOrderList, r, e.name, e.indexText, e.numText, e.info, LoadOrderRowFlags(e));
            SetListViewCheckState(gLoadOrderList, r, true, checked->contains(LowerPluginName(e.name)) ? 2 : 1);
        }
    } else {
        if (checked)
            for (int r = 0, rows = ListViewGetItemCount(gLoadOrderList); r < rows; ++r)
                if (ListViewGetCheckState(gLoadOrderList, r) == 2)
                    checked->insert(RowName(gLoadOrderList, r));
        // A list that draws after every row makes a long load order take many seconds.
        HeldRedraw held(gLoadOrderList);
        ListViewClear(gLoadOrderList);
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            AppendRow(gLoadOrderList, it->name, it->indexText, it->numText, it->info, LoadOrderRowFlags(*it));
        if (checked && !checked->empty())
            for (int r = 0; r < n; ++r)
                if (checked->contains(RowName(gLoadOrderList, r)))
                    SetListViewCheckState(gLoadOrderList, r, true, 2);
    }
    gShown = std::move(order);
}

std::vector<std::string> FoundNames(const std::vector<FoundPlugin>& found)
{
    std::vector<std::string> names;
    for (const FoundPlugin& f : found)
        names.push_back(f.name);
    return names;
}

// The plug-ins found that the game does not load, in gOtherPluginList. "Num" goes on from
// the load order's top index in found order. Rows come in the order of first (lower-case
// names; each takes the first row of its name not yet taken), then the rest in found order.
void ListOtherPlugins(const std::vector<FoundPlugin>& found, const std::vector<LoadOrderEntry>& order,
                      std::span<const std::string> first = {})
{
    const std::vector<std::string> others = OtherPluginNames(FoundNames(found), order);
    struct Other {
        const FoundPlugin* file;
        std::size_t num;
    };
    std::vector<Other> rows;
    const std::size_t top = order.size() - 1;
    for (const FoundPlugin& f : found)
        if (rows.size() < others.size() && f.name == others[rows.size()])
            rows.push_back({&f, top + rows.size() + 1});
    std::map<std::string, std::vector<std::size_t>> byName;  // each name's rows, the last first
    for (std::size_t k = rows.size(); k-- > 0;)
        byName[LowerPluginName(rows[k].file->name)].push_back(k);
    std::vector<Other> arranged;
    std::vector<bool> taken(rows.size());
    for (const std::string& lower : first) {
        auto it = byName.find(lower);
        if (it == byName.end() || it->second.empty())
            continue;
        taken[it->second.back()] = true;
        arranged.push_back(rows[it->second.back()]);
        it->second.pop_back();
    }
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (!taken[k])
            arranged.push_back(rows[k]);

    HeldRedraw held(gOtherPluginList);
    ListViewClear(gOtherPluginList);
    for (const Other& o : arranged) {
        std::string info;
        LPARAM flags = 0;
        if (const std::optional<PluginFileInfo>& file = Loaded().At(o.file->path)) {
            info = PluginInfoText(file->header);
            if (gLoadOrderOptions.lightPlugins && IsLightPlugin(o.file->name, file->header.flags))
                flags |= kRowLight;
            if (IsMasterGroupFile(gLoadOrderOptions, o.file->name, file->header.flags))
                flags |= kRowMasterGroup;
        }
        AppendRow(gOtherPluginList, o.file->name, "--", std::to_string(o.num), info, flags);
    }
}

// The notices a load order's building logs, line by line.
struct NoticeLines {
    std::vector<LogLine> lines;
    void Add(const LogPiece& piece)
    {
        if (lines.empty() || lines.back().back().text.ends_with('\n'))
            lines.emplace_back();
        lines.back().push_back(piece);
    }
    static std::string Text(const LogLine& line)
    {
        std::string text;
        for (const LogPiece& piece : line)
            text += piece.text;
        return text;
    }
    std::set<std::string> Texts() const
    {
        std::set<std::string> texts;
        for (const LogLine& line : lines)
            texts.insert(Text(line));
        return texts;
    }
};

// The notices of the list last made, by their text: an edit logs again only those that
// name the plug-in it edited.
std::set<std::string> gListNotices;

void Finish()
{
    if (gForm.ScanProgressBar) {
        ShowWindow(gForm.ScanProgressBar, SW_HIDE);
        SendMessageW(gForm.ScanProgressBar, PBM_SETPOS, 0, 0);
    }
    SetLoadControlsEnabled(true);
    LayoutMainWindow();
    gLoading = false;
}

// The easy view shows no log and no Options button: while the current game is not found the
// status line says why its lists are empty and where its folder is set.
WideText GameNotFoundStatus()
{
    return WideText(ChooseUiText16(u"Game folder not found: set it in Advanced > Options",
                                   u"未找到游戏目录：请在“高级模式”>“设置选项”中设置",
                                   u"未找到遊戲目錄：請在「高級模式」>「設置選項」中設置"));
}

} // namespace

void ShowGameNotFound(bool notFound)
{
    const WideText text = GameNotFoundStatus();
    if (notFound)
        ShowStatusText(text, kLogRed, true);
    else if (gStatusArea && gStatusArea->Text(true).View() == text.View())
        ShowStatusText({}, 0, true);
}

namespace {

// The steps after the lists' preparation; false when the window closed under them.
bool LoadSteps()
{
    const std::size_t g = std::size_t(gCurrentGame);
    const std::string folder = g < gPluginsTxtFolders.size() ? gPluginsTxtFolders[g] : std::string();
    const std::string dataFolder = g < gDataFolders.size() ? gDataFolders[g] : std::string();
    // No setting, no registry entry and no game beside Orvane: the lists stay empty (no row
    // for a file that is not there, never another game's plug-ins), so say which setting
    // names the game's folder.
    if (!GameFolderHoldsGame(int(g))) {
        Log("> Game : " + dataFolder + " -> Not found, set the game's folder in Orvane.ini: [Path" + gCurrentGameId +
                "] 1=\r\n",
            kLogRed);
        ShowGameNotFound(true);
        ListViewClear(gLoadOrderList);
        ListViewClear(gOtherPluginList);
        gShown.clear();
        gLoaded.reset();
        gPluginsTxt = PluginsTxt{};
        gPluginsTxtText.clear();
        gPathResolver.SetRoots({});
        gScanRow = -1;
        if (gSeams.RefreshCodeFileLists)
            gSeams.RefreshCodeFileLists();
        return Pump(12);
    }
    ShowGameNotFound(false);
    Log("> Plugins : " + folder + "plugins.txt ->");
    if (!Pump(1))
        return false;

    std::string modsFolder = ParentFolder(ParentFolder(folder)) + "\\mods\\";
    std::vector<std::uint8_t> bytes = ReadFileBytesWide(CodePageToWideBare(folder + "plugins.txt", 0));
    std::error_code error;
    const auto fsPath = FsPathOf(folder + "plugins.txt");
    bool exists = !bytes.empty() || std::filesystem::is_regular_file(fsPath, error);
    // A file that is there but cannot be read is never overwritten by what little we know.
    gPluginsTxtUnreadable = exists && bytes.empty() && std::filesystem::file_size(fsPath, error) > 0 && !error;
    const std::string gameFolder = g < gGameFolders.size() ? gGameFolders[g] : std::string();
    const bool skyrimSe = gCurrentGameId == "Skyrim" && IsSkyrimSpecialEdition(gameFolder);
    gPluginsTxt = ParsePluginsTxt(bytes, StarFormatGame(gCurrentGameId, skyrimSe));
    gPluginsTxt.exists = exists;
    gPluginsTxtText.clear();
    for (const PluginsTxtLine& line : gPluginsTxt.lines)
        gPluginsTxtText += line.raw + "\n";
    WriteRunningLog("\xb6\xc1\xc8\xeb plugins.txt...|" + std::to_string(gPluginsTxtText.size()) + "|" +
                    std::to_string(gPluginsTxt.lines.size()) + "|" + folder);
    if (exists && !gPluginsTxtUnreadable)
        Log(" Complete [" + std::to_string(gPluginsTxt.lines.size()) + "]\r\n");
    else
        Log(" Failure\r\n", kLogRed);
    if (!Pump(2))
        return false;

    std::vector<std::string> roots;
    bool modsExist = std::filesystem::is_directory(FsPathOf(modsFolder));
    if (modsExist)
        PathResolver::ListSubFolders(modsFolder, roots, true, true);
    roots.push_back(dataFolder);
    roots.push_back(dataFolder + "Textures\\Menus\\Icons\\");
    if (!Pump(3))
        return false;

    std::vector<std::string> creationClub;
    if (gCurrentGameId == "Skyrim" || gCurrentGameId == "Fallout4")
        creationClub = ParseCreationClubList(ReadFileBytesWide(CodePageToWideBare(gameFolder + gCurrentGameId + ".ccc", 0)));
    gLoadOrderOptions = LoadOrderOptionsFor(gCurrentGameId, skyrimSe, creationClub);
    const LoadOrderOptions& options = gLoadOrderOptions;
    gLoaded = std::make_unique<LoadedFiles>(roots);
    const std::vector<FoundPlugin> found = gLoaded->Listing().Plugins(options.lightPlugins);
    if (modsExist)
        Log("> ModOrganiser : " + modsFolder + " -> Directory [" + std::to_string(roots.size()) + "]\r\n");
    if (!Pump(4))
        return false;

    gPathResolver.SetRoots(roots, gLoaded->Listing().SubFolders());
    gScanRow = -1;
    gPluginReader.Reset();
    if (gForm.RecordList)
        ShowWindow(gForm.RecordList, SW_HIDE);
    if (gForm.TypeCodeBox)
        ShowWindow(gForm.TypeCodeBox, SW_HIDE);
    if (g < gArchiveSets.size()) {
        ArchiveSet& set = gArchiveSets[g];
        for (std::int32_t i = 1; i <= set.NameCount(); ++i) {
            const std::string name = set.Name(i);
            if (name.empty() || name.front() == '-')
                continue;
            Log("> Unpack : Archive -> ");
            Log(name, kLogGreen);
            if (set.OpenArchive(name) > 0) {
                Log(" OK .\r\n");
            } else {
                const std::string why = set.NotReadReason(name);
                Log(" NO !" + (why.empty() ? std::string() : " " + why) + "\r\n", kLogRed, true);
            }
            if (!Pump(5))
                return false;
        }
    }
    if (!gPluginReader.GameStringsLoaded(gCurrentGameId))
        gPluginReader.LoadGameStrings(gCurrentGameId);
    if (!Pump(5))
        return false;

    Log("> Exclude invalid : ESM/ESP -> Complete\r\n");
    NoticeLines notices;
    ShowLoadOrder(BuildLoadOrder(gPluginsTxt, options, *gLoaded, [&](const LogPiece& piece) {
        AppendScanLogPiece(piece);
        notices.Add(piece);
    }));
    const std::vector<LoadOrderEntry>& order = gShown;
    gListNotices = notices.Texts();
    if (!Pump(7))
        return false;
    Log("> Plug-in list processing is Complete [" + std::to_string(order.size()) + "] \r\n");
    WriteRunningLog("\xb2\xe5\xbc\xfe\xc1\xd0\xb1\xed\xb4\xa6\xc0\xed\xcd\xea\xb3\xc9...|" + std::to_string(order.size()));
    if (!Pump(9))
        return false;
    ListOtherPlugins(found, order);
    if (!Pump(10))
        return false;

    Log("> Not Associated code text Processing Complete \r\n");
    if (!Pump(11))
        return false;
    if (gSeams.RefreshCodeFileLists)
        gSeams.RefreshCodeFileLists();
    int codeFiles = (gForm.CodeFileAutoList ? ListViewGetItemCount(gForm.CodeFileAutoList) : 0) +
                    (gForm.CodeFileOtherList ? ListViewGetItemCount(gForm.CodeFileOtherList) : 0);
    Log("> Find : *. TXT -> Quantity " + std::to_string(codeFiles) + "\r\n");
    return Pump(12);
}

} // namespace

LoadOrderOptions gLoadOrderOptions;

LPARAM LoadOrderRowFlags(const LoadOrderEntry& entry)
{
    return (entry.light ? kRowLight : 0) | (entry.kind == LoadOrderEntryKind::MissingMaster ? kRowMissingMaster : 0) |
           (entry.implicit ? kRowImplicit : 0) | (entry.masterGroup ? kRowMasterGroup : 0);
}

bool PluginListLoading()
{
    return gLoading;
}

void LoadPluginList()
{
    // The loader pumps messages: a second load started from them would rebuild the lists
    // under the first.
    if (gLoading || ScanActive() || !gLoadOrderList || !gOtherPluginList || gCurrentGame < 0)
        return;
    gLoading = true;
    SetLoadControlsEnabled(false);
    for (HWND w : {gForm.RecordList, gForm.TypeRecordList, gForm.RecordTypeTabs})
        if (w)
            ShowWindow(w, SW_HIDE);
    if (gForm.ScanProgressBar) {
        SendMessageW(gForm.ScanProgressBar, PBM_SETRANGE32, 0, 13);
        ShowWindow(gForm.ScanProgressBar, SW_SHOW);
    }
    ShowRecordDetailPanel(false, false);
    ListViewSetSelectionMark(gLoadOrderList, -1);
    ListViewSetSelectionMark(gOtherPluginList, -1);
    LayoutMainWindow();
    ScanLogSet(W(u" \r\n"));
    // The status line's figures are those of this game's last scan, never another game's.
    ShowScanFiguresOfGame(gCurrentGame);
    // The lists are disabled until the end of the load: they draw then, once.
    HeldRedraw heldLoadOrder(gLoadOrderList), heldOthers(gOtherPluginList);
    gLogDrawing.emplace();
    if (!LoadSteps()) {
        // The window is going: leave the lists as they are and touch nothing more.
        gLogDrawing.reset();
        gLoading = false;
        return;
    }
    Finish();
    Log("> MOD finished loading.\r\n");
    gLogDrawing.reset();
}

const std::vector<LoadOrderEntry>& ShownLoadOrder()
{
    return gShown;
}

bool PluginOnDisk(const std::string& name)
{
    return Loaded().Exists(name);
}

std::vector<LogLine> RelistAfterEdit(const std::string& edited)
{
    LoadedFiles& files = Loaded();
    NoticeLines notices;
    std::vector<LoadOrderEntry> order =
        BuildLoadOrder(gPluginsTxt, gLoadOrderOptions, files, [&](const LogPiece& piece) { notices.Add(piece); });
    const std::vector<FoundPlugin> found = files.Listing().Plugins(gLoadOrderOptions.lightPlugins);

    // The other list is made again when the plug-ins it holds, or their numbers, change (a
    // take-out or a put-in); a move leaves it as it is.
    std::vector<std::string> shownOthers, others;
    for (int r = 0, n = ListViewGetItemCount(gOtherPluginList); r < n; ++r)
        shownOthers.push_back(RowName(gOtherPluginList, r));
    for (const std::string& name : OtherPluginNames(FoundNames(found), order))
        others.push_back(LowerPluginName(name));
    std::vector<std::string> sortedShown = shownOthers;
    std::sort(sortedShown.begin(), sortedShown.end());
    std::sort(others.begin(), others.end());
    const bool othersChange = sortedShown != others || order.size() != gShown.size();
    std::set<std::string> checked;
    if (othersChange)
        for (int r = 0, n = ListViewGetItemCount(gOtherPluginList); r < n; ++r)
            if (ListViewGetCheckState(gOtherPluginList, r) == 2)
                checked.insert(shownOthers[std::size_t(r)]);
    // The rows under the selection change: the caller selects the plug-in it edited.
    ListViewSetSelectionMark(gLoadOrderList, -1);
    SetListViewRowSelected(gLoadOrderList, std::nullopt, false);
    ShowLoadOrder(std::move(order), &checked);
    if (othersChange) {
        // A plug-in new to the other list goes on top, the others keep the order shown.
        std::vector<std::string> first{LowerPluginName(edited)};
        first.insert(first.end(), shownOthers.begin(), shownOthers.end());
        ListOtherPlugins(found, gShown, first);
        for (int r = 0, n = checked.empty() ? 0 : ListViewGetItemCount(gOtherPluginList); r < n; ++r)
            if (checked.contains(RowName(gOtherPluginList, r)))
                SetListViewCheckState(gOtherPluginList, r, true, 2);
    }

    const std::string lowerEdited = LowerPluginName(edited);
    auto names = [&](const LogPiece& piece) {
        std::string_view text = piece.text;
        while (text.ends_with('\n') || text.ends_with('\r'))
            text.remove_suffix(1);
        return !piece.utf8 && LowerPluginName(text) == lowerEdited;
    };
    std::vector<LogLine> told;
    for (const LogLine& line : notices.lines)
        if (!gListNotices.contains(NoticeLines::Text(line)) || std::any_of(line.begin(), line.end(), names))
            told.push_back(line);
    gListNotices = notices.Texts();
    return told;
}

void LogNotices(std::span<const LogLine> lines)
{
    if (lines.empty() || !gForm.ScanLogBox)
        return;
    // They start a line of their own after a blank one: the summary before them ends in the
    // unfinished line of its masters (or their 19 blanks).
    const std::u16string tail(RichEditTail(gForm.ScanLogBox, 64).View());
    const std::size_t cut = tail.find_last_of(u"\r\n");
    const std::u16string_view last = cut == std::u16string::npos ? std::u16string_view(tail)
                                                                 : std::u16string_view(tail).substr(cut + 1);
    if (!last.empty())
        AppendScanLog(W(cut != std::u16string::npos && last.find_first_not_of(u' ') == std::u16string_view::npos
                            ? u"\r\n"
                            : u"\r\n\r\n"),
                      kLogBlack, 0);
    for (const LogLine& line : lines)
        for (const LogPiece& piece : line)
            AppendScanLogPiece(piece);
}

void RefreshPluginLists()
{
    LoadPluginList();
    if (IsWindowVisible(gLoadOrderList))
        ForceFocus(gLoadOrderList);
    else if (IsWindowVisible(gOtherPluginList))
        ForceFocus(gOtherPluginList);
}

void WriteRunningLog(std::string_view) {}

bool OrvanePluginHost::WriteScanLog(std::string_view text, std::uint32_t colour)
{
    if (gShuttingDown)
        return true;
    Log(text, colour);
    return false;
}

std::string OrvanePluginHost::CurrentGameId()
{
    return gCurrentGameId;
}

std::string OrvanePluginHost::DataFolder()
{
    return gCurrentGame >= 0 && std::size_t(gCurrentGame) < gDataFolders.size() ? gDataFolders[std::size_t(gCurrentGame)]
                                                                                : std::string();
}

std::uint32_t OrvanePluginHost::ProgramCodePage()
{
    return gProgramCodePage;
}

StringsArchiveLookup* OrvanePluginHost::Archives()
{
    return &gArchiveStrings;
}
