/*
 * Keeps the main window's game tab strip in step with the game table. Each tab stores its game
 * index in its item data, so tab positions and games are converted both ways by asking the
 * control. Tabs come and go with the game support menu and stay ordered by game index. A change of
 * selected tab makes that game current, saves it and resets the plugin selection.
 * gSuppressGameTabEvents holds that handling back until the main window is first activated.
 */
#include "GameTable.h"
#include "LoadedArchivesWindow.h"
#include "MainForm.h"
#include "MainMenus.h"
#include "MainWindow.h"
#include "MainWindowParts.h"
#include "Seams.h"
#include "StartRoutine.h"
#include "core/files/SystemServices.h"
#include "core/settings/IniDocument.h"
#include "core/text/CodePage.h"
#include "core/ui/ListView.h"
#include "core/ui/StatusArea.h"
#include "core/ui/Toolbar.h"
#include "gamedata/game/GamePathSet.h"

#include <commctrl.h>

namespace {

const char16_t* const kTabTitles[kGameCount] = {u"Fallout 4", u"TESV Skyim", u"Fallout NV", u"Fallout 3",
                                                 u"TES4 Oblivion"};

int TabCount() { return int(SendMessageW(gForm.GameTabs, TCM_GETITEMCOUNT, 0, 0)); }

} // namespace

// Returns -1 for a negative index or one the control has no item for; otherwise it returns the
// game stored in lParam when the tab was inserted.
int GameOfTab(int tabIndex)
{
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (tabIndex < 0 || !SendMessageW(gForm.GameTabs, TCM_GETITEMW, tabIndex, LPARAM(&item)))
        return -1;
    return int(item.lParam);
}

int TabOfGame(int game)
{
    for (int i = 0, n = TabCount(); i < n; ++i)
        if (GameOfTab(i) == game)
            return i;
    return -1;
}

// Removes or inserts the game's tab; hiding a hidden tab or showing a shown one does nothing.
void ShowGameTab(int game, bool show)
{
    int tab = TabOfGame(game);
    if (!show) {
        if (tab >= 0)
            SendMessageW(gForm.GameTabs, TCM_DELETEITEM, tab, 0);
        return;
    }
    if (tab >= 0)
        return;
    // Back in its place: after every shown tab of an earlier game.
    int at = 0;
    // Example: with tabs for games 0, 2 and 4 shown and game 3 shown again, at passes games 0 and
    // 2, stops at game 4, and the tab goes in at position 2.
    while (at < TabCount() && GameOfTab(at) < game)
        ++at;
    std::wstring title = W(kTabTitles[game]).WStr();
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = title.data();
    item.iImage = game;
    item.lParam = game;
    SendMessageW(gForm.GameTabs, TCM_INSERTITEMW, at, LPARAM(&item));
}

void SelectGameTab(int game)
{
    int tab = TabOfGame(game);
    SendMessageW(gForm.GameTabs, TCM_SETCURSEL, tab, 0);
}

std::string BytesToHexText(std::string_view bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // Upper nibble first: byte 0xA7 gives 'A' then '7', so the output is always twice the
        // input's length.
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

WideText GetComputerNameWide()
{
    wchar_t buffer[260]{};
    // One less than the buffer leaves room for the terminator; on success the call replaces size
    // with the name's length, which bounds the view.
    DWORD size = 259;
    if (!GetComputerNameW(buffer, &size))
        return {};
    return WideText::FromWide(std::wstring_view(buffer, size), true);
}

WideText MainWindowTitle(int game)
{
    // The computer name is shown as the hex of its UTF-8 bytes.
    std::string hex = BytesToHexText(WideToUtf8(GetComputerNameWide()));
    std::string memory = FormatByteSize(GetMemoryStatus().ullAvailPhys);
    std::string tail = " - Orvane - " + hex + " (" + memory + ")";
    std::u16string title(kTabTitles[game]);
    return WideConcat(W(title), CodePageToWideBare(tail, 0));
}

void OnGameTabChanged()
{
    if (gSuppressGameTabEvents)
        return;
    int game = GameOfTab(int(SendMessageW(gForm.GameTabs, TCM_GETCURSEL, 0, 0)));
    // No tab is selected, or the selection still shows the current game: nothing is reloaded or
    // saved.
    if (game < 0 || game == gCurrentGame)
        return;
    gCurrentGame = game;
    WriteSetting("Options", "Games", std::to_string(game));
    gCurrentGameId = gGameIds[size_t(game)];
    SetWindowTextW(gMainWindowHandle, MainWindowTitle(game).WStr().c_str());
    gSeams.LoadPluginList();
    ToolbarSetButtonInfo(gGameToolbar, 1, {.image = gCurrentGame});
    // A new plugin list makes the old selection meaningless, so both lists lose their mark and the
    // selected-plugin name, index text and row are reset.
    ListViewSetSelectionMark(gOtherPluginList, -1);
    ListViewSetSelectionMark(gLoadOrderList, -1);
    gSelectedPluginName = {};
    gSelectedPluginIndexText = "--";
    gSelectedPluginRow = -1;
    gSeams.ClearGameMusicDialogFile();
}

void OnMainWindowFirstActivated()
{
    gSuppressGameTabEvents = false;
    // -1 matches no game, so the call below cannot take the unchanged-game return and loads the
    // selected tab's game in full.
    gCurrentGame = -1;
    OnGameTabChanged();
    ShowVersionStatus();
}

void ShowVersionStatus()
{
    ShowStatusText(CodePageToWideBare(gProgramVersion, 0), 33023, false);
}

void OnGameTabRightClick()
{
    POINT p{};
    GetCursorPos(&p);
    TrackPopupMenu(MainMenuHandle(MainMenu::GameSupport), TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0,
                   gMainWindowHandle, nullptr);
}

int CountSupportedGames()
{
    int n = 0;
    for (int g = 0; g < kGameCount; ++g)
        n += MenuItemChecked(GameSupportItemId(g)) ? 1 : 0;
    return n;
}

void ToggleGameSupport(int game)
{
    int id = GameSupportItemId(game);
    bool checked = MenuItemChecked(id);
    // Unchecking the only checked game is refused, so at least one tab stays shown.
    if (CountSupportedGames() == 1 && checked)
        return;  // the last supported game stays
    SetMenuItemChecked(id, !checked);
    // Hiding the current game's tab keeps it the current game.
    ShowGameTab(game, !checked);
    SyncLoadedArchivesTabs();
    // Inserting or deleting a tab can move the selection, so the current game's tab is selected
    // again while it is still shown.
    if (TabOfGame(gCurrentGame) >= 0)
        SendMessageW(gForm.GameTabs, TCM_SETCURSEL, TabOfGame(gCurrentGame), 0);
    // Records the new state: "1" when the game was just shown, "0" when it was hidden.
    WriteSetting("GameSupport", gGameIds[size_t(game)], checked ? "0" : "1");
}
