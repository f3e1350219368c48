// The main window's pop-up menus: made once from one table with their English captions,
// then captioned by language (Simplified on code page 936, Traditional on 950) and given
// their shortcut texts.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

// The pop-up menus by their form names.
enum class MainMenu : int {
    PluginList,      // "菜单1ESP"
    ListSwitch,      // "菜单4切换MOD"
    Record,          // the record lists' menu
    ResourceList,    // "菜单3NIF"
    ResourceTree,    // "菜单5DDS"
    NodeInfoTree,    // "菜单9树型框2详细信息"
    ScanLog,
    TypeCode,
    CodeEditors,     // BatchCodeEditor and SecondCodeBox
    CodeFileAuto,
    CodeFileOther,
    Music,
    GameSupport,     // "菜单0"
    Count
};

// Makes every menu (again); the record action and option items keep their fixed ids.
void BuildMainMenus();
void DestroyMainMenus();
[[nodiscard]] HMENU MainMenuHandle(MainMenu menu);
// The id of the n-th (1-based) item with this English design caption, or 0; the items' ids
// are the kMenu... constants (MainForm.h), which code should use.
[[nodiscard]] int MenuItemId(std::string_view englishCaption, int occurrence = 1);
// Menu commands run by id, whatever the language of the captions. Each part sets the handler
// of its items once at set-up; the main window runs it on WM_COMMAND, and code that pops a
// menu up with TPM_RETURNCMD runs the chosen id with RunMenuCommand.
void SetMenuCommand(int itemId, std::function<void()> run);
// False when no handler is set for the id.
bool RunMenuCommand(int itemId);
[[nodiscard]] WideText MenuItemCaption(int itemId);
void SetMenuItemCaption(int itemId, const WideText& caption);

// Ids of the game support items "GAME1".."GAME5" (game 4 Oblivion .. game 0 Fallout 4).
[[nodiscard]] int GameSupportItemId(int game);

void ApplyGbkMenuCaptions();
void ApplyBig5MenuCaptions();
// English captions stay; only "Save to orv.txt" names the batch file.
void ApplyEnglishMenuCaptions();
// "Save to orv.txt" named after gBatchFileStem again, in the UI language.
void CaptionBatchFileItem();
void AppendShortcutTexts();

// A code page 936 text as code page 950 bytes; a character Big5 lacks ends the result.
[[nodiscard]] std::string GbkToBig5(std::string_view gbk);
#endif
