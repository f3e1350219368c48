// "Updated version": the current and the latest version and the download address. Nothing
// fills gUpdateInfo (there is no update check), so its opener never shows it.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

// Entry 2 (index 1) the latest version, 3 the download address, 4 the release notes (UTF-8,
// "^" for a line break).
extern std::vector<std::string> gUpdateInfo;

// Shows the window modally over owner when gUpdateInfo has at least two entries.
void OpenUpdateNoticeWindow(HWND owner);
// Starts Internet Explorer with the address without waiting; false when it is not installed.
bool OpenInInternetExplorer(const std::string& address);
// Where Internet Explorer lies (the tests point it elsewhere).
extern std::wstring (*gInternetExplorerPath)();
#endif
