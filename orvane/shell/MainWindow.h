// The main window, form "ORV".
#pragma once

#include "MainForm.h"

#include <windows.h>

inline constexpr wchar_t kMainWindowClass[] = L"ORV";

// Creates and shows the main window; its created handler runs inside. False when the
// window could not be created.
bool OpenMainWindow();
