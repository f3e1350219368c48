// The Unicode-control layer: hooks "SetWindowLongA", "CreateWindowExA" and "DrawTextA" of
// user32 for the whole process so that controls of a fixed set of standard classes become
// UTF-16 windows even when made through the 8-bit functions, and buttons paint their
// captions from their UTF-16 window text.
#pragma once
#ifdef _WIN32
#include "ApiHook.h"
#include "core/text/WideText.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern ApiHook gSetWindowLongHook;
extern ApiHook gCreateWindowExHook;
extern ApiHook gDrawTextHook;
// The 8-bit class names whose windows are made UTF-16: the installer's extra names, then
// "Button", "Edit", "ComboBox", "SysListView32", "RichEdit20A", "ToolbarWindow32".
extern std::vector<std::string> gUnicodeClassList;

// Installs the layer (again: the class list is replaced, hooks in place stay). Returns the
// names of the functions that could not be hooked safely; those are left alone.
std::vector<std::string> InstallUnicodeControls(const std::vector<std::string>& extraClasses,
                                                bool writeDebugLog = false, bool hookSetWindowLong = true,
                                                bool hookCreateWindowEx = true, bool hookDrawText = true);

// A module of a process from a Toolhelp snapshot: without a name the first one (the
// program's executable), else the one whose name matches without regard to case.
struct ModuleInfo {
    DWORD processId = 0;
    std::uintptr_t baseAddress = 0;
    std::uint64_t baseSize = 0;
    HMODULE module = nullptr;
    std::string name;
    std::string path;
};
[[nodiscard]] std::optional<ModuleInfo> FindProcessModule(DWORD processId = 0,
                                                          std::optional<std::string_view> name = std::nullopt);

void WriteHookLog(std::string_view tag, std::string_view text1, std::string_view text2);
[[nodiscard]] std::string GetClassNameText(HWND window);
// 1-based position in gUnicodeClassList (exact, case counts); 0 when absent.
[[nodiscard]] int FindUnicodeClass(std::string_view className);
// The GBK text (a null pointer reads as empty) in UTF-16, terminated.
[[nodiscard]] WideText Cp936ToWide(const char* text);
[[nodiscard]] WideText GetWindowTextWide(HWND window);

LONG WINAPI HookedSetWindowLongA(HWND window, int index, LONG value);
HWND WINAPI HookedCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
int WINAPI HookedDrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
#endif
