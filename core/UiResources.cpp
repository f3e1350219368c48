/*
 * Start-up helpers: InitUiResources marks the process DPI aware first, then creates the shared
 * default control font.
 */
#include "UiResources.h"

HFONT gDefaultControlFont = nullptr;

int IsWow64Host()
{
    // GetModuleHandleW only finds an already loaded module and takes no reference, so nothing is
    // freed here.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "NtWow64QueryInformationProcess64") ? 1 : 0;
}

int EnableDpiAwareness()
{
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    if (!user32)
        return 0;
    using SetAwareFn = BOOL(WINAPI*)();
    // Looked up at run time, so a user32 without this export gives 0 instead of a failed start.
    auto fn = reinterpret_cast<SetAwareFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
    int result = fn ? fn() : 0;
    FreeLibrary(user32);
    return result;
}

int InitUiResources()
{
    EnableDpiAwareness();
    gDefaultControlFont = CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"simsun");
    return 0;
}
