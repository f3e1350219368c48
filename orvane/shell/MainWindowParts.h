// What the main window's own files share (creation, tabs, layout, commands, settings,
// subclassing); the tests reach the handlers through it too.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// Creation (MainWindowCreate.cpp): the form's created event, and what it made that lives
// until the window's last message.
void OnMainWindowCreated(HWND hwnd);
void ReleaseMainWindowCreations();
constexpr UINT kIdleTimerId = 1;
constexpr UINT kMusicAnimationTimerId = 2;

// Game tabs: hidden tabs are removed items; each item carries its game index.
[[nodiscard]] int GameOfTab(int tabIndex);
[[nodiscard]] int TabOfGame(int game);  // -1 when the game's tab is hidden
void ShowGameTab(int game, bool show);
void SelectGameTab(int game);
void OnMainWindowFirstActivated();
void OnGameTabRightClick();
[[nodiscard]] int CountSupportedGames();
// The five support items; game is the table index (0 Fallout 4 .. 4 Oblivion).
void ToggleGameSupport(int game);
[[nodiscard]] WideText GetComputerNameWide();
// Each byte as two upper-case hexadecimal digits.
[[nodiscard]] std::string BytesToHexText(std::string_view bytes);
[[nodiscard]] WideText MainWindowTitle(int game);

// Layout.
void LayoutMainWindowEasy(int w, int h);
void LayoutMainWindowAdvanced(int w, int h);
void OnSplitterDragged(int y);
void SizeSideButtons();

// Settings at start (in creation order) and at exit.
void ApplyStartSettingsPart1();  // viewers, view options, option boxes, UpdateSetPlyaer
void ApplyStartSettingsPart2();  // placement, record action, Menu5, filter
void ApplyStartSettingsPart3();  // game support, saved game, view mode, thread, volume
[[nodiscard]] std::uint32_t MusicVolumeFromSetting(std::string_view text);
void OnMainWindowDestroyed();
// Where "Save" writes the batch code file: the game folder + stem + ".txt", or nothing when
// the stem would leave the game folder.
[[nodiscard]] bool BatchFileNameInsideGameFolder(const std::string& stem, WideText* name);

// Subclass procedures.
LRESULT CALLBACK MainWindowSubclassProcThunk(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK LoadOrderListSubclassProcThunk(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK OtherPluginListSubclassProcThunk(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK SharedControlSubclassProcThunk(HWND, UINT, WPARAM, LPARAM);
void SubclassMainWindowControls();

// The minimum client-independent window size while sizing.
void KeepMinimumSize(WPARAM edge, RECT& rect);
// Then no edge goes past the monitor's work area: a small screen shrinks the window (and its
// controls with it) below the minimum rather than losing part of it.
void KeepInsideWorkArea(RECT& rect, const RECT& work);
#endif
