/*
 * Builds and runs one modal settings window for the current game and for the program as a whole:
 * each change to a control is written at once to the global it mirrors and to the settings store
 * through WriteSetting. OpenSettingsWindow registers the class and creates the window. On
 * WM_CREATE the window records its handle, MakeControls lays out the controls with empty or
 * English captions, and Fill then sets the translated captions and the current values. OnCommand
 * routes clicks, list choices and boxes losing focus to handlers that check the input, refuse
 * game-folder changes while a search runs, and set gPathsChanged or gFontChanged. When the window
 * is destroyed, those flags decide whether the plug-in list is reloaded and the main window's
 * fonts are applied. The folder, program and font dialogs are reached through gSettingsDialogs, so
 * other functions can stand in for the system dialogs.
 */
#include "SettingsWindow.h"

#include "AuxWindow.h"
#include "GameTable.h"
#include "LoadedArchivesWindow.h"
#include "MainForm.h"
#include "MainMenus.h"
#include "MainWindowParts.h"
#include "Seams.h"
#include "StartRoutine.h"
#include "core/files/FileSearch.h"
#include "core/files/FileInfo.h"
#include "core/files/Registry.h"
#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/ui/FileDialog.h"
#include "core/ui/WindowCalls.h"
#include "gamedata/archive/ArchiveSet.h"
#include "gamedata/archive/ArchiveText.h"
#include "gamedata/game/GamePathSet.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <set>

// Holds the three dialog functions the handlers call; OpenSettingsWindow fills it with the system
// dialogs when AskFolder is still unset.
SettingsDialogs gSettingsDialogs;
// Set when a change means the plug-in list must be read again; OnSettingsWindowClosed acts on it
// and clears it.
bool gPathsChanged = false;
bool gFontChanged = false;
// Sorted, duplicate-free font face names, built on first use and kept for the rest of the run.
std::vector<std::wstring> gFontFaceList;

namespace {

// Slider position times this gives the stored volume: position 7 gives 30583, and position 15
// gives 65535.
constexpr std::uint32_t kVolumeStep = 4369;  // 15 steps from silence to 0xFFFF

// Set on WM_CREATE and cleared on WM_DESTROY; every Item lookup and message box owner goes through
// it, and OpenSettingsWindow uses it to allow only one window.
HWND gSettingsWindow = nullptr;

// Indexed by folder kind (0 to 2) for the folder dialog, then 3 for the NIF viewer and 4 for the
// DDS viewer.
const wchar_t* const kPrompts[5] = {
    L"Select the current game directory",
    L"Select the plug-in list [plugins.txt] directory",
    L"Select game settings file [SkyrimPrefs.ini] directory",
    L"Select the model file is used to browse NIF program, use NifSkope or Creationkit...",
    L"Select the Textures file is used to browse DDS program, use WTV or Photoshop...",
};

// A negative gCurrentGame (no game chosen) is clamped to index 0.
std::size_t Game()
{
    return std::size_t(std::max(gCurrentGame, 0));
}

// True only when the game index fits all six per-game vectors; every handler that indexes them
// checks this first.
bool GameKnown()
{
    return Game() < gGameFolders.size() && Game() < gPluginsTxtFolders.size() && Game() < gMyGamesFolders.size() &&
           Game() < gGameCodePages.size() && Game() < gArchiveLists.size() && Game() < gDataFolders.size();
}

HWND Item(int id)
{
    return GetDlgItem(gSettingsWindow, id);
}

// Copies each UTF-16 unit into a wchar_t one for one, which on Windows keeps the text unchanged.
std::wstring Wide(const std::u16string& s)
{
    return std::wstring(s.begin(), s.end());
}

std::wstring Text(int id)
{
    return Wide(ControlText16(Item(id)));
}

void SetText(int id, const std::wstring& text)
{
    SetWindowTextW(Item(id), text.c_str());
}

// Reads text held in the system code page (code page 0) as wide text; the reverse of ToSystemText.
std::wstring FromSystem(std::string_view text)
{
    return CodePageToWideBare(text, 0).WStr();
}

bool Checked(int id)
{
    return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Check(int id, bool on)
{
    SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

const char* OneOrZero(bool on)
{
    return on ? "1" : "0";
}

void Say(const std::u16string& text, const wchar_t* caption, UINT flags = MB_OK)
{
    MessageBoxW(gSettingsWindow, Wide(text).c_str(), caption, flags);
}

// A folder or program in the system code page, as every reader of these settings takes it;
// nothing when the code page cannot hold one of its characters (a garbled path would be
// stored and used).
bool ToSystemText(const std::wstring& path, std::string& out)
{
    bool lost = false;
    // Characters the code page cannot hold become "?" and set lost; the partly converted text in
    // out is then not used by any caller.
    out = WideToCodePage(WideText::FromWide(path, true), 0, std::string_view("?"), &lost);
    if (!lost)
        return true;
    Say(ChooseUiText16(u"The system code page cannot hold this path; choose another one:\r\n",
                       u"系统代码页无法表示这个路径，请另选一个：\r\n", u"系統代碼頁無法表示這個路徑，請另選一個：\r\n") +
            std::u16string(path.begin(), path.end()),
        L"Orvane", MB_OK | MB_ICONWARNING);
    return false;
}

// For example, "C:\Games" becomes "C:\Games\"; an empty folder becomes a single backslash.
std::wstring WithBackslash(std::wstring folder)
{
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    return folder;
}

// Folder paths go to a per-game section ("Path" followed by the game id) under keys "1" to "3",
// one for each folder kind, stored as UTF-8.
void WritePath(std::string_view key, const std::string& utf8)
{
    WriteSetting("Path" + gCurrentGameId, key, utf8);
}

// The Data folder of the game follows its folder at once: the archive set opens names
// under it, and the reload at the close reads it.
void SetGameFolder(const std::string& folder)
{
    gGameFolders[Game()] = folder;
    // The folder is expected to end in a backslash: "C:\Game\" gives "C:\Game\Data\".
    gDataFolders[Game()] = folder + "Data\\";
    if (Game() < gArchiveSets.size())
        gArchiveSets[Game()].SetDataFolder(gDataFolders[Game()]);
}

// ---- folders ----

// A search's worker opens archives under the game's Data folder: the folder does not move
// under it.
bool RefusedWhileSearching(int kind)
{
    // Only the game folder (kind 0) is guarded, and only when a scan-state function has been
    // installed and reports a running scan.
    if (kind != 0 || !gSeams.ScanActive || !gSeams.ScanActive())
        return false;
    Say(ChooseUiText16(u"A search is running: the game folder cannot change until it has ended.",
                       u"正在搜索：搜索结束之前不能更改游戏目录。", u"正在搜索：搜索結束之前不能更改遊戲目錄。"),
        L"Orvane", MB_OK | MB_ICONWARNING);
    return true;
}

// Indexed by folder kind; TakeTypedFolder and the WM_CLOSE handling map a box back to its kind
// through it.
const int kFolderBoxes[3] = {kSettingsGameFolderBoxId, kSettingsPluginsFolderBoxId, kSettingsMyGamesFolderBoxId};

// kind must be 0, 1 or 2 and GameKnown must hold, as every caller checks; the reference lets
// DefaultFolder write the entry in place.
std::string& FolderEntry(int kind)
{
    std::vector<std::string>* entries[3] = {&gGameFolders, &gPluginsTxtFolders, &gMyGamesFolders};
    return (*entries[kind])[Game()];
}

// Takes a chosen or typed folder for kind after the checks both share; false when it was
// refused (the user was told why, or answered No).
bool UseFolder(int kind, const std::wstring& chosen)
{
    // The checks run in this order, so a refused or unconvertible folder changes neither the box
    // nor any global.
    if (RefusedWhileSearching(kind))
        return false;
    const std::wstring folder = WithBackslash(chosen);
    std::string system;
    if (!ToSystemText(folder, system))
        return false;
    // Only the plug-in list folder is checked for its file, and the user may still accept a folder
    // without it.
    if (kind == 1 && !FileExists(system + "plugins.txt")) {
        const std::u16string question =
            std::u16string(folder.begin(), folder.end()) +
            u"\r\n该目录下未发现 plugins.txt 文件，你确定路径正确并使用该目录吗？";
        if (MessageBoxW(gSettingsWindow, Wide(question).c_str(), L"The path the lack of necessary file.",
                        MB_ICONQUESTION | MB_YESNO) != IDYES)
            return false;
    }
    SetText(kFolderBoxes[kind], folder);
    // The global keeps the folder in the system code page, while the settings store gets UTF-8.
    const std::string utf8 = WideToUtf8(WideText::FromWide(folder, true));
    if (kind == 0) {
        SetGameFolder(system);
        gPathsChanged = true;
        WritePath("1", utf8);
    } else if (kind == 1) {
        gPluginsTxtFolders[Game()] = system;
        gPathsChanged = true;
        WritePath("2", utf8);
    } else {
        gMyGamesFolders[Game()] = system;
        WritePath("3", utf8);
    }
    return true;
}

void BrowseFolder(int kind)
{
    // The search check also runs here, so the user is warned before the dialog opens rather than
    // after choosing.
    if (!GameKnown() || RefusedWhileSearching(kind))
        return;
    WideText chosen = gSettingsDialogs.AskFolder(gSettingsWindow, WideText::FromWide(kPrompts[kind]));
    // An empty answer means the dialog was cancelled; the text is cut at its first NUL before use.
    if (WideLength(chosen) == 0)
        return;
    UseFolder(kind, WideCutAtNul(chosen, true).WStr());
}

// A folder typed into a box counts once the box is left (or the window closed): it must be
// a full path of an existing folder, as the folder dialog gives, and passes the same checks.
// A refused one is put back to the folder in use.
void TakeTypedFolder(int kind)
{
    static bool taking = false;  // the message boxes below take the focus from the box again
    if (taking || !GameKnown() || ClosingForShutdown() || gShuttingDown)
        return;
    std::wstring typed = Text(kFolderBoxes[kind]);
    // The system reads "/" as "\" in a path; the folder is kept with the system's separator.
    std::replace(typed.begin(), typed.end(), L'/', L'\\');
    // The box is compared with the folder in use as the system gives it back.
    const std::wstring current = FromSystem(FolderEntry(kind));
    // A typed "C:\Game" matches a stored "C:\Game\", so leaving the box unchanged, with or without
    // the final backslash, does nothing.
    if (typed == current || WithBackslash(typed) == current)
        return;
    taking = true;
    const DWORD attributes = typed.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(typed.c_str());
    // Accepts a drive form such as "C:\Game" or a network form starting with two backslashes;
    // "C:Game", "C:" and relative names fail.
    const bool fullPath = typed.size() >= 3 && ((typed[1] == L':' && typed[2] == L'\\') || typed.rfind(L"\\\\", 0) == 0);
    bool taken = false;
    if (!fullPath || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        Say(ChooseUiText16(u"This is not the full path of an existing folder; the folder in use is kept:\r\n",
                           u"这不是一个已存在目录的完整路径，仍使用原来的目录：\r\n",
                           u"這不是一個已存在目錄的完整路徑，仍使用原來的目錄：\r\n") +
                std::u16string(typed.begin(), typed.end()),
            L"Orvane", MB_OK | MB_ICONWARNING);
    else
        taken = UseFolder(kind, typed);
    // Whether the folder is refused by the check above or by UseFolder, the box goes back to the
    // folder in use, so the box never shows a folder that is not stored.
    if (!taken)
        SetText(kFolderBoxes[kind], current);
    taking = false;
}

void DefaultFolder(int kind)
{
    if (!GameKnown())
        return;
    // May be empty, for instance when the registry value is missing; the box and the entry then
    // become empty too.
    const std::string folder = DefaultPathFor(gCurrentGameId, kind);
    std::string& entry = FolderEntry(kind);
    // Pressing Default when the folder already is the default returns before the search check, so
    // no warning appears.
    if (folder == entry || RefusedWhileSearching(kind))
        return;
    SetText(kFolderBoxes[kind], FromSystem(folder));
    // The game folder also moves its Data folder, as it does in UseFolder.
    if (kind == 0)
        SetGameFolder(folder);
    else
        entry = folder;
    // Empty: the next start works the default out again.
    WritePath(std::to_string(kind + 1), "");
    // Unlike UseFolder, this is set for every kind, the My Games folder included.
    gPathsChanged = true;
}

// ---- code pages and fonts ----

std::vector<std::uint32_t>& EnumeratedCodePages()
{
    // EnumSystemCodePagesW's callback takes no context argument, so the list it builds lives here;
    // ListSystemCodePages clears it before each run.
    static std::vector<std::uint32_t> pages;
    return pages;
}

BOOL CALLBACK AddCodePage(LPWSTR text)
{
    // Each entry comes as decimal text, for example "1252", and is stored as its number.
    EnumeratedCodePages().push_back(std::uint32_t(wcstoul(text, nullptr, 10)));
    return TRUE;
}

std::vector<std::uint32_t> ListSystemCodePages()
{
    EnumeratedCodePages().clear();
    EnumSystemCodePagesW(AddCodePage, CP_INSTALLED);
    // Sorting through a set also drops any number listed twice; the sorted order is what the
    // binary search in FillCodePageAndFontLists needs.
    std::set<std::uint32_t> sorted(EnumeratedCodePages().begin(), EnumeratedCodePages().end());
    return {sorted.begin(), sorted.end()};
}

std::wstring CodePageDisplayName(std::uint32_t codePage)
{
    CPINFOEXW info{};
    // Uses the system's name for the code page when it has one, else the bare number, for example
    // "1252".
    if (GetCPInfoExW(codePage, 0, &info) && info.CodePageName[0])
        return info.CodePageName;
    return std::to_wstring(codePage);
}

int CALLBACK AddFontFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces)
{
    // The LPARAM carries the set from ListFontFaces; returning 1 keeps the enumeration going.
    reinterpret_cast<std::set<std::wstring>*>(faces)->insert(font->lfFaceName);
    return 1;
}

void ListFontFaces()
{
    std::set<std::wstring> faces;
    LOGFONTW every{};
    every.lfCharSet = DEFAULT_CHARSET;  // every face of every character set
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    // With DEFAULT_CHARSET and no face name, a face can come once for each character set; the set
    // keeps one of each, sorted.
    EnumFontFamiliesExW(dc, &every, AddFontFace, LPARAM(&faces), 0);
    ReleaseDC(desktop, dc);
    gFontFaceList.assign(faces.begin(), faces.end());
}

void FillCodePageAndFontLists(std::uint32_t codePage, const std::wstring& face)
{
    HWND pages = Item(kSettingsCodePageListId);
    SendMessageW(pages, CB_RESETCONTENT, 0, 0);
    std::vector<std::uint32_t> listed = ListSystemCodePages();
    // Some systems leave UTF-8 out of the installed list; the game's own code page is shown.
    if (IsEightBitCodePage(codePage) && !std::binary_search(listed.begin(), listed.end(), codePage))
        listed.insert(std::lower_bound(listed.begin(), listed.end(), codePage), codePage);
    for (std::uint32_t cp : listed) {
        const auto at = SendMessageW(pages, CB_ADDSTRING, 0, LPARAM(CodePageDisplayName(cp).c_str()));
        // The list is not sorted by the control, and the item data holds the code page number, so
        // OnCodePageChosen reads the number and not the display name.
        SendMessageW(pages, CB_SETITEMDATA, WPARAM(at), LPARAM(cp));
        if (cp == codePage)
            SendMessageW(pages, CB_SETCURSEL, WPARAM(at), 0);
    }
    // Enumerated once per run; later openings reuse the cached names.
    if (gFontFaceList.empty())
        ListFontFaces();
    HWND fonts = Item(kSettingsFontListId);
    SendMessageW(fonts, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& name : gFontFaceList) {
        const auto at = SendMessageW(fonts, CB_ADDSTRING, 0, LPARAM(name.c_str()));
        // A face missing from the list leaves it with no selection.
        if (name == face)
            SendMessageW(fonts, CB_SETCURSEL, WPARAM(at), 0);
    }
}

void OnCodePageChosen()
{
    HWND pages = Item(kSettingsCodePageListId);
    const auto at = SendMessageW(pages, CB_GETCURSEL, 0, 0);
    // A negative index means no item is selected.
    if (at < 0 || !GameKnown())
        return;
    const auto cp = std::uint32_t(SendMessageW(pages, CB_GETITEMDATA, WPARAM(at), 0));
    // The start would drop such a code page for its own: storing it would only mislead.
    if (!IsEightBitCodePage(cp)) {
        Say(ChooseUiText16(u"This is an invalid code page!", u"这是一个无效的代码页！", u"這是一個無效的代碼頁﹗"),
            L"Error code page!");
        return;
    }
    // Choosing the code page already in use writes nothing and asks for no reload.
    if (cp == gGameCodePages[Game()])
        return;
    gGameCodePages[Game()] = cp;
    WriteSetting("CodePage", gCurrentGameId, std::to_string(cp));
    // The plug-in list is read with this code page, so it is reloaded when the window closes.
    gPathsChanged = true;
}

// Every control whose font follows the UI font; the device list and the volume slider are not in
// it, so they keep the font they were made with.
const int kFontControls[] = {
    kSettingsGameGroupId, kSettingsGlobalGroupId, kSettingsArchiveGroupId, kSettingsGameFolderLabelId,
    kSettingsPluginsFolderLabelId, kSettingsMyGamesFolderLabelId, kSettingsCodePageLabelId, kSettingsCodePageLinkId,
    kSettingsNifLabelId, kSettingsDdsLabelId, kSettingsGenderLabelId, kSettingsBatchLabelId, kSettingsTxtLabelId,
    kSettingsFontLabelId, kSettingsVolumeLabelId, kSettingsGameFolderBoxId, kSettingsPluginsFolderBoxId,
    kSettingsMyGamesFolderBoxId, kSettingsNifBoxId, kSettingsDdsBoxId, kSettingsBatchBoxId, kSettingsPreloadBoxId,
    kSettingsGameFolderBrowseId, kSettingsPluginsFolderBrowseId, kSettingsMyGamesFolderBrowseId,
    kSettingsGameFolderDefaultId, kSettingsPluginsFolderDefaultId, kSettingsMyGamesFolderDefaultId,
    kSettingsNifSelectId, kSettingsDdsSelectId, kSettingsNifClearId, kSettingsDdsClearId, kSettingsSetFontId,
    kSettingsSavePreloadId, kSettingsDefaultPreloadId, kSettingsViewArchivesId, kSettingsMaleId, kSettingsFemaleId,
    kSettingsSearchFirstId, kSettingsSearchAllId, kSettingsPlayerBoxId, kSettingsUpdateOnExitBoxId,
    kSettingsSingleThreadBoxId, kSettingsExportNifBoxId, kSettingsExportDdsBoxId, kSettingsModArchivesBoxId,
    kSettingsMasterArchivesBoxId, kSettingsNoPreloadBoxId, kSettingsCodePageListId, kSettingsFontListId,
};

void ApplySettingsWindowFont()
{
    HFONT font = UiFontHandle();
    // With no font handle the controls keep their current fonts.
    if (!font)
        return;
    for (int id : kFontControls)
        SendMessageW(Item(id), WM_SETFONT, WPARAM(font), TRUE);
}

void OnFontListChosen()
{
    HWND fonts = Item(kSettingsFontListId);
    const auto at = SendMessageW(fonts, CB_GETCURSEL, 0, 0);
    // Acts only while the list has the focus, so only a choice made by the user counts.
    if (GetFocus() != fonts || at < 0)
        return;
    const auto n = SendMessageW(fonts, CB_GETLBTEXTLEN, WPARAM(at), 0);
    // The length does not count the terminator, so one wide character is added; the resize then
    // cuts the string at the terminator.
    std::wstring face(std::size_t(std::max<LRESULT>(n, 0)) + 1, L'\0');
    SendMessageW(fonts, CB_GETLBTEXT, WPARAM(at), LPARAM(face.data()));
    face.resize(wcslen(face.c_str()));
    gUiFont.face = WideText::FromWide(face, true);
    // Only the Set Font button shows the new face at once; the rest of the window gets it when the
    // list loses focus (see OnCommand).
    SendMessageW(Item(kSettingsSetFontId), WM_SETFONT, WPARAM(UiFontHandle()), TRUE);
    gFontChanged = true;
}

void OnSetFont()
{
    UiFont chosen = gUiFont;
    if (!gSettingsDialogs.AskFont(gSettingsWindow, chosen))
        return;
    // Starts from a fresh UiFont, so only the style flags and face carry over from the dialog.
    UiFont font;
    font.angle = 0;
    font.bold = chosen.bold;
    font.italic = chosen.italic;
    font.underline = chosen.underline;
    font.strikeOut = chosen.strikeOut;
    font.sizePoints = 9;  // the layout is made for it, whatever size was picked
    font.face = chosen.face;
    gUiFont = font;
    ApplySettingsWindowFont();
    gFontChanged = true;
    const std::wstring face = gUiFont.face.WStr();
    // Selects the chosen face in the list when it appears there; otherwise the old selection
    // stays.
    const auto at = SendMessageW(Item(kSettingsFontListId), CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(face.c_str()));
    if (at >= 0)
        SendMessageW(Item(kSettingsFontListId), CB_SETCURSEL, WPARAM(at), 0);
}

// ---- viewers, stem, switches, volume ----

void SelectViewer(bool nif)
{
    WideText chosen = gSettingsDialogs.AskProgram(gSettingsWindow, WideText::FromWide(kPrompts[nif ? 3 : 4]));
    const std::wstring file = WideCutAtNul(chosen, true).WStr();
    // A cancelled dialog or a file that no longer exists leaves the viewer unchanged.
    if (file.empty() || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    std::string system;
    if (!ToSystemText(file, system))
        return;
    SetText(nif ? kSettingsNifBoxId : kSettingsDdsBoxId, file);
    (nif ? gNifViewerPath : gDdsViewerPath) = system;
    // Viewer programs are program-wide: they go to the "Path" section under keys "4" and "5" in
    // the system code page, unlike the per-game folders, which are stored as UTF-8.
    WriteSetting("Path", nif ? "4" : "5", system);
}

void ClearViewer(bool nif)
{
    SetText(nif ? kSettingsNifBoxId : kSettingsDdsBoxId, L"");
    (nif ? gNifViewerPath : gDdsViewerPath).clear();
    WriteSetting("Path", nif ? "4" : "5", "");
}

void OnBatchStemLeft()
{
    const std::wstring text = Text(kSettingsBatchBoxId);
    std::string stem;
    // An emptied box or an unchanged name is ignored; the stored stem stays as it was.
    if (text.empty() || !ToSystemText(text, stem) || stem == gBatchFileStem)
        return;
    // "..\x" or "C:x" would make Save write outside the game folder.
    if (gCurrentGame >= 0 && !BatchFileNameInsideGameFolder(stem, nullptr)) {
        SetText(kSettingsBatchBoxId, FromSystem(gBatchFileStem));
        Say(ChooseUiText16(u"The file name must be a plain name, without folders or a drive.",
                           u"文件名只能是单纯的名字，不能带目录或盘符。", u"文件名只能是單純的名字，不能帶目錄或盤符。"),
            L"Orvane", MB_OK | MB_ICONWARNING);
        return;
    }
    gBatchFileStem = stem;
    WriteSetting("Normally", "Batch-txt", stem);
    // Updates the item that shows the batch file name, and the plug-in list is read again at
    // close.
    CaptionBatchFileItem();
    gPathsChanged = true;
}

void OnSwitch(int id)
{
    const bool on = Checked(id);
    switch (id) {
    case kSettingsPlayerBoxId:
        gUpdateSetPlayer = on ? 1 : 0;
        WriteSetting("Normally", "UpdateSetPlyaer", OneOrZero(on));
        break;
    case kSettingsUpdateOnExitBoxId:
        gUpdateTxtOnExit = on;
        WriteSetting("Normally", "Updates-txt", OneOrZero(on));
        break;
    case kSettingsSingleThreadBoxId:
        gNotUseMultiThreaded = on;
        WriteSetting("Options", "NotUseMultiThreaded", OneOrZero(on));
        break;
    case kSettingsExportNifBoxId:
        // The export switches are stored as 0 when on and -1 when off, matching how Fill reads
        // them back.
        gExportNifMode = on ? 0 : -1;
        WriteSetting("View", "ExportNIF", on ? "0" : "-1");
        break;
    case kSettingsExportDdsBoxId:
        gExportDdsMode = on ? 0 : -1;
        WriteSetting("View", "ExportDDS", on ? "0" : "-1");
        break;
    case kSettingsModArchivesBoxId:
        gAutoModBsa = on;
        WriteSetting("BSAreadSettings", "AutoModBsa", OneOrZero(on));
        break;
    case kSettingsMasterArchivesBoxId:
        gAutoModMainBsa = on;
        WriteSetting("BSAreadSettings", "AutoModMainBsa", OneOrZero(on));
        break;
    case kSettingsNoPreloadBoxId:
        gNotPreloaded = on;
        WriteSetting("BSAreadSettings", "NotPreloaded", OneOrZero(on));
        break;
    case kSettingsMaleId:
    case kSettingsFemaleId:
        // Both radio buttons land here; the male button's state alone gives the preference, 1 for
        // male and 0 for female.
        gGenderPreference = Checked(kSettingsMaleId) ? 1 : 0;
        WriteSetting("View", "Sex", OneOrZero(gGenderPreference == 1));
        break;
    default:
        break;
    }
}

void OnVolumeSlider()
{
    HWND slider = Item(kSettingsVolumeSliderId);
    // Acts only while the slider has the focus, that is, when the user moves it.
    if (GetFocus() != slider)
        return;
    // For example, position 10 gives 43690, which is applied at once and stored.
    gMusicVolume = std::uint32_t(SendMessageW(slider, TBM_GETPOS, 0, 0)) * kVolumeStep;
    gSeams.SetMusicVolume(gMusicVolume, true);
    WriteSetting("Options", "MusicOutVolume", std::to_string(gMusicVolume));
}

// ---- preload list ----

std::wstring PreloadBoxText(const std::vector<std::string>& names)
{
    std::wstring text;
    for (const std::string& name : names)
        text += FromSystem(name) + L"\r\n";
    return text;
}

void SavePreloadList()
{
    if (!GameKnown())
        return;
    // The box text is converted to the system code page ("?" for characters it cannot hold), then
    // its lines are joined with '|'.
    const std::string list =
        JoinPreloadLines(WideToCodePage(WideText::FromWide(Text(kSettingsPreloadBoxId), true), 0, std::string_view("?")));
    gArchiveLists[Game()] = list;
    WriteSetting("BSAreadSettings", gCurrentGameId, list);
}

void LoadDefaultPreloadList()
{
    std::vector<std::string> names;
    DefaultArchiveList(gCurrentGameId, names);
    // The box is replaced and the default list is stored at once, with no Save press needed.
    SetText(kSettingsPreloadBoxId, PreloadBoxText(names));
    SavePreloadList();
}

// ---- creation ----

struct Place {
    int x, y, w, h;
};

// Needs gSettingsWindow to be set, which WM_CREATE does before MakeControls runs.
HWND Add(const wchar_t* cls, const std::wstring& text, DWORD style, Place p, int id, DWORD ex = 0)
{
    return AddControl(gSettingsWindow, cls, WideText::FromWide(text, true), style, p.x, p.y, p.w, p.h, id, ex);
}

void AddLabel(const std::wstring& text, Place p, int id, DWORD style = 0)
{
    Add(L"STATIC", text, SS_LEFT | style, p, id);
}

void AddButton(const std::wstring& text, Place p, int id, DWORD kind = BS_PUSHBUTTON)
{
    Add(L"BUTTON", text, WS_TABSTOP | kind, p, id);
}

void AddBox(Place p, int id, DWORD style = ES_AUTOHSCROLL)
{
    Add(L"EDIT", L"", WS_TABSTOP | style, p, id, WS_EX_CLIENTEDGE);
}

void AddList(Place p, int id)
{
    Add(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, p, id);
}

std::wstring Chosen(std::u16string_view english, std::u16string_view simplified, std::u16string_view traditional)
{
    return Wide(ChooseUiText16(english, simplified, traditional));
}

std::wstring GameTabCaption()
{
    // Zero-filled, so the caption is an empty string when there are no tabs or the game has no
    // tab.
    wchar_t buffer[260]{};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 260;
    const int tab = TabOfGame(gCurrentGame);
    if (gForm.GameTabs && tab >= 0)
        SendMessageW(gForm.GameTabs, TCM_GETITEMW, WPARAM(tab), LPARAM(&item));
    return buffer;
}

void MakeControls()
{
    const std::wstring id = FromSystem(gCurrentGameId);
    const int L = 20;  // left edge of the rows inside the groups

    Add(L"BUTTON", L"Current Game Options", BS_GROUPBOX, {8, 4, 567, 144}, kSettingsGameGroupId);
    // The Browse and Default button ids are the first id plus i, so each set of three ids must be
    // consecutive; OnCommand's range checks depend on that too.
    const int folderLabels[3] = {kSettingsGameFolderLabelId, kSettingsPluginsFolderLabelId, kSettingsMyGamesFolderLabelId};
    const int folderBoxes[3] = {kSettingsGameFolderBoxId, kSettingsPluginsFolderBoxId, kSettingsMyGamesFolderBoxId};
    const std::wstring folderCaptions[3] = {id + L" Game Path:", L"AppData..." + id + L":", L"MyGames..." + id + L":"};
    for (int i = 0; i < 3; ++i) {
        const int y = 22 + 25 * i;
        AddLabel(folderCaptions[i], {L, y + 3, 150, 16}, folderLabels[i]);
        AddBox({L + 150, y, 245, 21}, folderBoxes[i]);
        AddButton(L"Browse", {L + 400, y, 70, 22}, kSettingsGameFolderBrowseId + i);
        AddButton(L"Default", {L + 475, y, 70, 22}, kSettingsGameFolderDefaultId + i);
    }
    AddLabel(L"Current game use [code page] Language:", {L, 101, 240, 16}, kSettingsCodePageLabelId);
    AddList({L + 245, 98, 300, 300}, kSettingsCodePageListId);
    AddLabel(FromSystem(kCodePageDocumentationAddress), {L, 125, 545, 16}, kSettingsCodePageLinkId, SS_NOTIFY);

    Add(L"BUTTON", L"Global Options", BS_GROUPBOX, {8, 152, 567, 300}, kSettingsGlobalGroupId);
    const int viewerLabels[2] = {kSettingsNifLabelId, kSettingsDdsLabelId};
    const wchar_t* viewerCaptions[2] = {L"NIF File Viewer Program:", L"DDS File Viewer Program:"};
    for (int i = 0; i < 2; ++i) {
        const int y = 170 + 25 * i;
        AddLabel(viewerCaptions[i], {L, y + 3, 170, 16}, viewerLabels[i]);
        AddBox({L + 170, y, 225, 21}, i == 0 ? kSettingsNifBoxId : kSettingsDdsBoxId);
        AddButton(L"Select", {L + 400, y, 70, 22}, i == 0 ? kSettingsNifSelectId : kSettingsDdsSelectId);
        AddButton(L"Cleared", {L + 475, y, 70, 22}, i == 0 ? kSettingsNifClearId : kSettingsDdsClearId);
    }
    AddLabel(L"NIF Priority View Gender:", {L, 223, 240, 16}, kSettingsGenderLabelId);
    AddButton(L"Male model", {L + 245, 221, 140, 20}, kSettingsMaleId, BS_AUTORADIOBUTTON | WS_GROUP);
    AddButton(L"Female model", {L + 390, 221, 150, 20}, kSettingsFemaleId, BS_AUTORADIOBUTTON);
    AddLabel(L"[Batch Code] File Name Customizing:", {L, 248, 240, 16}, kSettingsBatchLabelId);
    AddBox({L + 245, 245, 150, 21}, kSettingsBatchBoxId);
    AddLabel(L".txt", {L + 400, 248, 40, 16}, kSettingsTxtLabelId);
    AddLabel(L"Program Uses The Font:", {L, 273, 170, 16}, kSettingsFontLabelId);
    AddList({L + 170, 270, 225, 300}, kSettingsFontListId);
    AddButton(L"Set Font", {L + 400, 269, 145, 23}, kSettingsSetFontId);
    AddLabel(L"Music Default Volume:", {L, 299, 170, 16}, kSettingsVolumeLabelId);
    AddList({L + 170, 296, 225, 200}, kSettingsDeviceListId);
    Add(TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS, {L + 400, 294, 145, 26}, kSettingsVolumeSliderId);
    // 16 positions, 0 to 15, matching kVolumeStep's 15 steps.
    SendMessageW(Item(kSettingsVolumeSliderId), TBM_SETRANGE, FALSE, MAKELPARAM(0, 15));

    // The check boxes and radio buttons are made with no caption; Fill gives them their
    // language-dependent text.
    const DWORD box = BS_AUTOCHECKBOX | BS_MULTILINE | BS_TOP;
    AddButton(L"", {L, 324, 545, 18}, kSettingsPlayerBoxId, box);
    AddButton(L"", {L, 344, 545, 18}, kSettingsUpdateOnExitBoxId, box);
    AddButton(L"", {L, 364, 545, 18}, kSettingsSingleThreadBoxId, box);
    AddButton(L"", {L, 384, 545, 30}, kSettingsExportNifBoxId, box);
    AddButton(L"", {L, 416, 545, 30}, kSettingsExportDdsBoxId, box);

    Add(L"BUTTON", L"BSA\\BA2 Load Options", BS_GROUPBOX, {8, 456, 567, 146}, kSettingsArchiveGroupId);
    AddButton(L"", {L, 474, 265, 18}, kSettingsModArchivesBoxId, box);
    AddButton(L"", {L, 494, 265, 18}, kSettingsMasterArchivesBoxId, box);
    AddButton(L"", {L, 514, 265, 18}, kSettingsNoPreloadBoxId, box);
    AddButton(L"", {L, 536, 265, 18}, kSettingsSearchFirstId, BS_AUTORADIOBUTTON | WS_GROUP);
    AddButton(L"", {L, 556, 265, 18}, kSettingsSearchAllId, BS_AUTORADIOBUTTON);
    Add(L"EDIT", L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
        {L + 275, 472, 270, 94}, kSettingsPreloadBoxId, WS_EX_CLIENTEDGE);
    AddButton(L"", {L, 576, 130, 22}, kSettingsSavePreloadId);
    AddButton(L"", {L + 135, 576, 130, 22}, kSettingsDefaultPreloadId);
    AddButton(L"", {L + 275, 570, 270, 26}, kSettingsViewArchivesId);
}

void Fill(HWND window)
{
    const std::wstring id = FromSystem(gCurrentGameId);
    if (!gUiFont.face.View().empty())                                                           // 1
        ApplySettingsWindowFont();
    // Treats every id from the first Browse button to the View button as a control of this window,
    // so those ids must form one block.
    for (int c = kSettingsGameFolderBrowseId; c <= kSettingsViewArchivesId; ++c)                // 2
        SendMessageW(Item(c), CCM_SETUNICODEFORMAT, TRUE, 0);
    for (int c : {kSettingsCodePageListId, kSettingsFontListId, kSettingsDeviceListId})
        SendMessageW(Item(c), CCM_SETUNICODEFORMAT, TRUE, 0);
    SetWindowTextW(window, (GameTabCaption() + L" Related path settings.").c_str());            // 3
    // Integer division rounds down: a stored 30000 puts the slider at 6.
    SendMessageW(Item(kSettingsVolumeSliderId), TBM_SETPOS, TRUE, LPARAM(gMusicVolume / kVolumeStep));  // 4
    // 5: the folder labels are made with their captions; the prompts are constant.
    SetText(kSettingsExportNifBoxId,                                                            // 6
            Chosen(u"If you want to view the file does not exist independently, then try to export BSA\\BA2 files to "
                   u"a temporary file has been viewed.",
                   u"如果欲查看的文件不独立存在，则尝试导出BSA\\BA2中的文件到临时目录已被查看。",
                   u"如果欲查看的文件不獨立存在，則嘗試導出BSA\\BA2中的文件到臨時目錄已被查看。"));
    SetText(kSettingsExportDdsBoxId,
            Chosen(u"If you want to view the NIF are using DDS textures do not exist alone, textures derived from "
                   u"BSA\\BA2 temporary folder",
                   u"如果欲查看的NIF所使用的DDS材质贴图不是独立存在，将从BSA\\BA2中导出DDS到临时目录。",
                   u"如果欲查看的NIF所使用的DDS材質貼圖不是獨立存在，將從BSA\\BA2中導出DDS到臨時目錄。"));
    // The Chinese labels replace the English ones only with a Unicode UI and code page 936
    // (Simplified) or 950 (Traditional).
    if (gUnicodeUi && (gProgramCodePage == 936 || gProgramCodePage == 950)) {
        const bool big5 = gProgramCodePage == 950;
        SetText(kSettingsNifLabelId, big5 ? L"NIF 模型查看程式:" : L"NIF 模型查看程序:");
        SetText(kSettingsDdsLabelId, big5 ? L"DDS 貼圖查看程式:" : L"DDS 贴图查看程序:");
        SetText(kSettingsGenderLabelId, big5 ? L"快速查看模型時率先打開模型的性別:" : L"快速查看模型时优先打开模型的性别:");
        SetText(kSettingsCodePageLabelId,
                big5 ? L"遊戲 " + id + L" 使用【CP】語言:" : L"当前游戏 " + id + L" 代码页【CP】:");
        SetText(kSettingsBatchLabelId, big5 ? L"定制【默認編輯】的文件名:" : L"自定义【默认编辑】的文件名:");
        SetText(kSettingsMaleId, L"男性");
        SetText(kSettingsFemaleId, L"女性");
        for (int i = 0; i < 3; ++i) {
            SetText(kSettingsGameFolderBrowseId + i, big5 ? L"瀏覽" : L"浏览");
            SetText(kSettingsGameFolderDefaultId + i, big5 ? L"默認" : L"默认");
        }
        for (int c : {kSettingsNifSelectId, kSettingsDdsSelectId})
            SetText(c, big5 ? L"選擇" : L"选择");
        for (int c : {kSettingsNifClearId, kSettingsDdsClearId})
            SetText(c, L"清除");
    }
    if (GameKnown()) {                                                                           // 7
        SetText(kSettingsGameFolderBoxId, FromSystem(gGameFolders[Game()]));
        SetText(kSettingsPluginsFolderBoxId, FromSystem(gPluginsTxtFolders[Game()]));
        SetText(kSettingsMyGamesFolderBoxId, FromSystem(gMyGamesFolders[Game()]));
    }
    SetText(kSettingsNifBoxId, FromSystem(gNifViewerPath));
    SetText(kSettingsDdsBoxId, FromSystem(gDdsViewerPath));
    FillCodePageAndFontLists(GameKnown() ? gGameCodePages[Game()] : 0, gUiFont.face.WStr());
    SetText(kSettingsBatchBoxId, FromSystem(gBatchFileStem));
    // Only one button is checked; the other of the radio pair starts unchecked.
    Check(gGenderPreference == 1 ? kSettingsMaleId : kSettingsFemaleId, true);
    Check(kSettingsExportNifBoxId, gExportNifMode != -1);
    Check(kSettingsExportDdsBoxId, gExportDdsMode != -1);

    SetText(kSettingsPlayerBoxId,                                                                // 8
            Chosen(u"When updating TXT All the code a uniform Player settings.",
                   u"更新TXT时对所有代码应用统一的Player设置选项，根据程序主界面下方勾选的状态。",
                   u"更新TXT時對所有代碼應用統一的Player設置選項，根據程序主界面下方勾選的狀態。"));
    Check(kSettingsPlayerBoxId, gUpdateSetPlayer != 0);
    SetText(kSettingsUpdateOnExitBoxId,
            Chosen(u"When the program exits will be automatically updated once the associated TXT.",
                   u"程序退出时将自动更新一次所关联的代码TXT序号。", u"程序退出時將自動更新一次所關聯的代碼TXT序號。"));
    Check(kSettingsUpdateOnExitBoxId, gUpdateTxtOnExit);
    SetText(kSettingsSingleThreadBoxId,
            Chosen(u"Disable multi-threaded search, If you search for the error check.          ***",
                   u"禁用多线程搜索，如果搜索时程序异常退出请勾选此项。", u"禁用多線程搜索，如果搜索時程式異常退出請勾選此項。"));
    Check(kSettingsSingleThreadBoxId, gNotUseMultiThreaded);
    SetText(kSettingsModArchivesBoxId, Chosen(u"Auto loaded BSA\\BA2 with MOD-related",
                                              u"搜索MOD时自动加载与MOD有关的BSA\\BA2", u"搜索MOD時自動加載與MOD有關的BSA文件"));
    Check(kSettingsModArchivesBoxId, gAutoModBsa);
    SetText(kSettingsMasterArchivesBoxId,
            Chosen(u"Auto loaded BSA\\BA2 with Master MOD-related", u"同时自动加载与MOD的主ESM有关的BSA\\BA2",
                   u"同時自動加載與MOD的主ESM有關的BSA\\BA2"));
    Check(kSettingsMasterArchivesBoxId, gAutoModMainBsa);
    SetText(kSettingsNoPreloadBoxId, Chosen(u"Do not preloaded BSA\\BA2 files", u"不要预加载BSA\\BA2，这样启动时会快点但是...",
                                            u"不要預加載BSA\\BA2，這樣啟動會快"));
    Check(kSettingsNoPreloadBoxId, gNotPreloaded);
    SetText(kSettingsSearchFirstId, Chosen(u"Find a highest priority", u"使用最快的资源搜索方式，仅找一个最优先的",
                                           u"使用最快的資源搜索方式，僅找一個最優先的"));
    SetText(kSettingsSearchAllId, Chosen(u"Enumerate all relevant", u"使用全面的资源搜索方式，枚举出全部相关的",
                                         u"使用全面的資源搜索方式，枚舉出全部相關的"));
    // The search-method buttons always open with the first one chosen.
    Check(kSettingsSearchFirstId, true);
    Check(kSettingsSearchAllId, false);
    SetText(kSettingsSavePreloadId, Chosen(u"Save pre load list", u"保存预加载列表", u"保存預加載列表"));
    SetText(kSettingsDefaultPreloadId, Chosen(u"Loading default", u"默认的加载列表", u"默認的加載列表"));
    SetText(kSettingsViewArchivesId, Chosen(u"View current loaded BSA\\BA2", u"查看当前已经加载的 BSA\\BA2",
                                            u"查看當前已經加載的 BSA\\BA2"));
    // The stored list is '|'-joined; empty parts, such as those left by a trailing '|', are
    // dropped, and an empty result falls back to the game's default list.
    std::vector<std::string> names;
    if (GameKnown())
        for (std::string_view part : SplitArchivePath(gArchiveLists[Game()], '|'))
            if (!part.empty())
                names.emplace_back(part);
    if (names.empty())
        DefaultArchiveList(gCurrentGameId, names);
    SetText(kSettingsPreloadBoxId, PreloadBoxText(names));

    CentreOnWindow(window, gMainWindowHandle);                                                   // 9

    HWND devices = Item(kSettingsDeviceListId);                                                  // 10
    // The item data is the device index; the entry matching gMusicDevice is selected.
    const int count = gSeams.MusicDeviceCount();
    for (int i = 0; i < count; ++i) {
        const auto at = SendMessageW(devices, CB_ADDSTRING, 0, LPARAM(FromSystem(gSeams.MusicDeviceName(i)).c_str()));
        SendMessageW(devices, CB_SETITEMDATA, WPARAM(at), LPARAM(i));
        if (i == gMusicDevice)
            SendMessageW(devices, CB_SETCURSEL, WPARAM(at), 0);
    }
}

void OnSettingsWindowClosed()
{
    // Runs on WM_DESTROY; the window state is saved whether or not anything changed.
    SaveMainWindowState();
    // While the program shuts down a reload would only read lists nobody sees.
    if (gPathsChanged && !ClosingForShutdown() && !gShuttingDown)
        gSeams.LoadPluginList();
    if (gFontChanged && !ClosingForShutdown() && !gShuttingDown)
        ApplyMainWindowFonts();
    // Both flags are cleared so the next opening starts with no pending reload.
    gPathsChanged = false;
    gFontChanged = false;
}

void OnCommand(int id, int code, HWND from)
{
    // STN_CLICKED and BN_CLICKED are the same code: the label is told apart by its id.
    if (id == kSettingsCodePageLinkId) {
        if (code == STN_CLICKED)
            OpenWithShell(kCodePageDocumentationAddress);
        return;
    }
    if (code == BN_CLICKED) {
        // The folder buttons are found by id range, and the offset from the first id gives the
        // folder kind, 0 to 2.
        if (id >= kSettingsGameFolderBrowseId && id <= kSettingsMyGamesFolderBrowseId)
            return BrowseFolder(id - kSettingsGameFolderBrowseId);
        if (id >= kSettingsGameFolderDefaultId && id <= kSettingsMyGamesFolderDefaultId)
            return DefaultFolder(id - kSettingsGameFolderDefaultId);
        switch (id) {
        case kSettingsNifSelectId:
        case kSettingsDdsSelectId:
            return SelectViewer(id == kSettingsNifSelectId);
        case kSettingsNifClearId:
        case kSettingsDdsClearId:
            return ClearViewer(id == kSettingsNifClearId);
        case kSettingsSetFontId:
            return OnSetFont();
        case kSettingsSavePreloadId:
            return SavePreloadList();
        case kSettingsDefaultPreloadId:
            return LoadDefaultPreloadList();
        case kSettingsViewArchivesId:
            return ShowLoadedArchivesWindowModal(gSettingsWindow);
        default:
            // Any other click, the check boxes and radio buttons included, goes to OnSwitch; ids
            // it does not know do nothing.
            return OnSwitch(id);
        }
    }
    if (id == kSettingsBatchBoxId && code == EN_KILLFOCUS)
        return OnBatchStemLeft();
    // The folder boxes are likewise found by range, so their three ids must stay consecutive.
    if (id >= kSettingsGameFolderBoxId && id <= kSettingsMyGamesFolderBoxId && code == EN_KILLFOCUS)
        return TakeTypedFolder(id - kSettingsGameFolderBoxId);
    if (code == CBN_SELCHANGE) {
        if (id == kSettingsCodePageListId)
            return OnCodePageChosen();
        if (id == kSettingsFontListId)
            return OnFontListChosen();
        if (id == kSettingsDeviceListId) {
            const auto at = SendMessageW(from, CB_GETCURSEL, 0, 0);
            // The list is unsorted and filled in device order, so the selected index is the device
            // index.
            if (at >= 0)
                gMusicDevice = int(at);
        }
        return;
    }
    // Once the list loses focus after a new face was chosen, the whole window gets the font.
    if (id == kSettingsFontListId && code == CBN_KILLFOCUS && gFontChanged)
        ApplySettingsWindowFont();
}

LRESULT CALLBACK SettingsProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        // The handle must be stored before MakeControls, because Item and Add both go through it.
        gSettingsWindow = window;
        MakeControls();
        Fill(window);
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
        return 0;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lp) == Item(kSettingsVolumeSliderId))
            OnVolumeSlider();
        return 0;
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lp) == Item(kSettingsCodePageLinkId)) {
            auto dc = reinterpret_cast<HDC>(wp);
            SetTextColor(dc, RGB(0, 0, 255));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            // Draws the link label in blue on the button face colour; the brush comes from the
            // system and is not freed here.
            return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == Item(kSettingsCodePageLinkId)) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // A folder still being typed is taken (or refused) before the window goes.
        for (int kind = 0; kind < 3; ++kind)
            if (GetFocus() == Item(kFolderBoxes[kind]))
                TakeTypedFolder(kind);
        // Falls through to DefWindowProcW, which destroys the window after the typed folder was
        // handled.
        break;
    case WM_DESTROY:
        OnSettingsWindowClosed();
        // Cleared so that the next OpenSettingsWindow creates a new window instead of raising this
        // one.
        gSettingsWindow = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wp, lp);
}

WideText SystemChooseFolder(HWND owner, const WideText& prompt)
{
    // Only file-system folders can be chosen; the dialog has an edit box and uses the newer style.
    return ChooseFolder(prompt, BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE, owner);
}

WideText SystemChooseProgram(HWND owner, const WideText& prompt)
{
    // One dialog for both buttons: the second opens at the file the first chose.
    static FileDialog dialog;
    static bool started = false;
    // The first time, the dialog opens in the program's folder with a "*.exe" filter; after that,
    // it opens at the last file chosen.
    const WideText start = started ? dialog.FileName() : WideConcat(ProgramRunFolder(), W(u"\\*.exe"));
    started = true;
    dialog.Setup(prompt, W(u"EXE|*.exe"), 1, WideText(), start, WideText(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    // A cancelled dialog gives empty text, which SelectViewer treats as no choice.
    return dialog.ShowOpen(owner) ? dialog.FileName() : WideText();
}

bool SystemChooseFont(HWND owner, UiFont& font)
{
    // The dialog starts from the current UI font.
    LOGFONTW lf = UiLogFont();
    CHOOSEFONTW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = owner;
    choose.lpLogFont = &lf;
    choose.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    if (!ChooseFontW(&choose))
        return false;
    // Weights of FW_BOLD (700) and above count as bold; the size picked in the dialog is not
    // copied back.
    font.bold = lf.lfWeight >= FW_BOLD;
    font.italic = lf.lfItalic != 0;
    font.underline = lf.lfUnderline != 0;
    font.strikeOut = lf.lfStrikeOut != 0;
    font.face = WideText::FromWide(lf.lfFaceName, true);
    return true;
}

} // namespace

// Puts the system dialogs back in place of any other functions stored in gSettingsDialogs.
void ResetSettingsDialogs()
{
    gSettingsDialogs.AskFolder = SystemChooseFolder;
    gSettingsDialogs.AskProgram = SystemChooseProgram;
    gSettingsDialogs.AskFont = SystemChooseFont;
}

bool OpenSettingsWindow(HWND owner)
{
    if (!gSettingsDialogs.AskFolder)
        ResetSettingsDialogs();
    // Only one settings window exists at a time; a second call brings the first to the front and
    // reports success.
    if (gSettingsWindow) {
        BringWindowToFront(gSettingsWindow);
        return true;
    }
    if (!RegisterAuxWindowClass(kSettingsWindowClass, SettingsProc))
        return false;
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kSettingsWindowClass, L"",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 599, 638, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return false;
    // The window has a fixed size of 599 by 638 and is run as a modal window over its owner.
    RunModalWindow(window, owner);
    return true;
}

HWND SettingsWindowHandle()
{
    return gSettingsWindow;
}

std::string DefaultPathFor(std::string_view gameId, int kind)
{
    std::string folder;
    if (kind == 0) {
        // The game folder is read from the registry value under the game id's key; if that value
        // is missing, the result is empty.
        folder = RegistryReadText(4, "SOFTWARE\\Bethesda Softworks\\" + std::string(gameId), "Installed Path");
    } else {
        // Kind 1 uses the local application data folder and kind 2 uses the documents folder; for
        // a game id "Game", kind 2 gives "<Documents>\My Games\Game\".
        const std::string special = GetSpecialFolder(kind == 1 ? CSIDL_LOCAL_APPDATA : CSIDL_PERSONAL);
        // With no special folder, the result is empty rather than a path under the root.
        if (special.empty())
            return {};
        folder = special + (kind == 1 ? "\\" : "\\My Games\\") + std::string(gameId) + "\\";
    }
    // Every non-empty result ends in a backslash, as SetGameFolder and the folder comparisons
    // expect.
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

std::string JoinPreloadLines(std::string_view boxText)
{
    std::string out;
    for (std::size_t i = 0; i < boxText.size(); ++i) {
        // Only a CRLF pair becomes '|'; a lone CR or LF is copied unchanged.
        if (boxText[i] == '\r' && i + 1 < boxText.size() && boxText[i + 1] == '\n') {
            out += '|';
            ++i;
        } else {
            out += boxText[i];
        }
    }
    std::size_t at;
    // Blank lines leave runs of '|', which are cut to one: "a\r\n\r\nb" becomes "a||b", then
    // "a|b". A trailing '|' stays, and Fill drops the empty part it leaves.
    while ((at = out.find("||")) != std::string::npos)
        out.erase(at, 1);
    return out;
}
