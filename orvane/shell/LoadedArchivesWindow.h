// "BSA\BA2 Loaded list": the archives in each game's Data folder and whether the game's
// archive set has them open; opens more on request or shows one in the archive browser.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <string>

// Game index (0-based, game-table order) of the list shown, and the tab last filled (-1
// right after creation).
extern int gLoadedArchivesGame;
extern int gLoadedArchivesTab;
// Header-click sort state, kept for the run.
extern int gLoadedArchivesSortColumn;
extern bool gLoadedArchivesSortDescending;

// Opens the window (modeless, owned by the main window) or brings the open one to the front.
void ShowLoadedArchivesWindow();
// From the settings window: to the front when open, else modal over owner.
void ShowLoadedArchivesWindowModal(HWND owner);
[[nodiscard]] HWND LoadedArchivesWindowHandle();
// True while "BSA Loaded" opens archives (a scan must not start meanwhile).
[[nodiscard]] bool LoadedArchivesBusy();
// "BSA Loaded" (double click too): opens every selected row's archive into the game's set.
void LoadSelectedArchives();
// "Marlune": the current row's archive in Marlune or Kestrin, else selected in Explorer.
void OpenArchiveInViewer();
// Shows or hides the tab of a game like the main window's game tabs (game support menu).
void SyncLoadedArchivesTabs();

// 0 when nothing is found or the path is a folder.
[[nodiscard]] std::uint64_t FileSize64(const std::wstring& path);
#endif
