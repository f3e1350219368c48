// The main window, form "ORV".
#pragma once

#include "MainForm.h"

#include <windows.h>

inline constexpr wchar_t kMainWindowClass[] = L"ORV";

// Creates and shows the main window; its created handler runs inside. False when the
// window could not be created.
bool OpenMainWindow();
// The program's version in the status line's right slot, where a scan's figures go.
void ShowVersionStatus();
