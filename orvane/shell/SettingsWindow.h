// The options window: the current game's folders and code page, the global options and the
// archive options. Every change goes to the globals and the settings document at once; the
// file is written when the window closes.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"
#include "core/ui/UiState.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The dialogs the window asks; tests put their own answers in place. An empty text (false
// for the font) means cancelled.
struct SettingsDialogs {
    std::function<WideText(HWND owner, const WideText& prompt)> AskFolder;
    std::function<WideText(HWND owner, const WideText& prompt)> AskProgram;
    std::function<bool(HWND owner, UiFont& font)> AskFont;
};
extern SettingsDialogs gSettingsDialogs;
// Puts the system's dialogs back.
void ResetSettingsDialogs();

// Set by a change that needs the plug-in list reloaded, or the main window's fonts
// applied, at the next close.
extern bool gPathsChanged;
extern bool gFontChanged;
// Face names of the installed fonts, gathered at the first opening and kept for the run.
extern std::vector<std::wstring> gFontFaceList;

// Runs the window modally over owner; false when it could not be made.
bool OpenSettingsWindow(HWND owner);
[[nodiscard]] HWND SettingsWindowHandle();

// kind 0: the game's "Installed Path" from the registry; 1: local application data + id;
// 2: documents + "My Games" + id. Empty when unknown; else ending in "\". System code page.
[[nodiscard]] std::string DefaultPathFor(std::string_view gameId, int kind);
// The preload box's text as the stored list: line breaks become "|", runs of "|" one.
[[nodiscard]] std::string JoinPreloadLines(std::string_view boxText);
#endif
