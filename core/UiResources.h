// UI resources module: DPI awareness and the default control font, set up once at start.
#pragma once
#ifdef _WIN32
#include <windows.h>

// "simsun", cell height 12, normal weight; sent to every control the helpers create.
extern HFONT gDefaultControlFont;

int InitUiResources();
// 1 when ntdll exports "NtWow64QueryInformationProcess64" (a 32-bit process on 64-bit Windows).
int IsWow64Host();
// The result of SetProcessDPIAware, or 0 when the system lacks it.
int EnableDpiAwareness();
#endif
