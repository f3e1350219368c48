/*
 * Makes the chosen window classes of an ANSI program behave as Unicode by hooking three user32
 * exports inside this process: SetWindowLongA, CreateWindowExA and DrawTextA.
 * InstallUnicodeControls fills the class list, opens an optional log next to the executable and
 * installs the hooks that were asked for. Each replacement calls the wide function for a listed
 * class, or for DrawTextA a button class, and otherwise calls the original through CallUnpatched,
 * which removes the hook for that one call under a shared lock. The class list, log file and lock
 * are shared by all three replacements and must outlive the hooks.
 */
#include "UnicodeControls.h"

#include "core/text/CodePage.h"
#include "core/files/UniqueHandle.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

// Taken out at exit before anything else of this file goes (see the end of the file).
ApiHook gDrawTextHook;
ApiHook gCreateWindowExHook;
ApiHook gSetWindowLongHook;
// Extra classes come first, then the defaults; FindUnicodeClass searches it, and every call of
// InstallUnicodeControls replaces it.
std::vector<std::string> gUnicodeClassList;

namespace {

// While this handle is invalid, logging is off: WriteHookLog returns at once, and most
// replacements skip building their log text.
UniqueHandle gHookLogFile;
// The range of the module found at install time; it is only written to the SetWindowLongA log
// lines.
std::uintptr_t gMainModuleBase = 0;
std::uintptr_t gMainModuleEnd = 0;
// One thread at a time takes a hook out and puts it back; a nested call on that thread
// meets the real function directly.
std::recursive_mutex gToggleLock;

// Matched exactly, case included, against the text returned by GetClassNameText.
const char* const kDefaultUnicodeClasses[] = {"Button", "Edit", "ComboBox", "SysListView32", "RichEdit20A",
                                              "ToolbarWindow32"};
// Only DrawTextA looks at these, next to "Button"; they are not added to the class list.
const char* const kRuntimeButtonClasses[] = {"Afx:10000000:b:10011:1900015:0", "Afx:10000000:b:10009:1900015:0",
                                             "Afx:10000000:b:10007:1900015:0", "Afx:10000000:b:10005:1900015:0",
                                             "Afx:10000000:b:10003:1900015:0"};
constexpr int kWindowProcIndex = -4;  // GWL_WNDPROC, which 64-bit headers leave out

// Uppercase hex without prefix or padding, e.g. 0x1A2B gives "1A2B"; 24 bytes hold the 16 digits
// of any 64-bit value.
std::string Hex(std::uintptr_t v)
{
    char buffer[24];
    std::snprintf(buffer, sizeof(buffer), "%llX", static_cast<unsigned long long>(v));
    return buffer;
}

// Win32 passes an atom in place of a class name as a value below 0x10000, so only higher values
// are treated as strings that can be read and compared.
bool NamesClass(LPCSTR className) { return (reinterpret_cast<std::uintptr_t>(className) >> 16) != 0; }

// Calls the real function with the hook taken out for the call.
template <class Call>
auto CallUnpatched(ApiHook& hook, Call call)
{
    // The lock is held from unpatch to repatch, so another thread cannot repatch the hook halfway
    // through this call; being recursive, it lets the call itself reenter on the same thread.
    std::lock_guard lock(gToggleLock);
    hook.Unpatch();
    auto result = call();
    hook.Repatch();
    return result;
}

} // namespace

std::vector<std::string> InstallUnicodeControls(const std::vector<std::string>& extraClasses, bool writeDebugLog,
                                                bool hookSetWindowLong, bool hookCreateWindowEx, bool hookDrawText)
{
    // The log goes to TEST.LOG in the executable's folder: for C:\app\prog.exe it is
    // C:\app\TEST.LOG. Without a backslash, find_last_of gives npos, npos + 1 wraps to 0, and the
    // name stays relative.
    if (writeDebugLog && !gHookLogFile.Valid()) {
        wchar_t path[MAX_PATH]{};
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring log(path, n);
        log = log.substr(0, log.find_last_of(L'\\') + 1) + L"TEST.LOG";
        gHookLogFile.Reset(CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!gHookLogFile.Valid())
            gHookLogFile.Reset();
    }
    // The module range is only recorded when a module is found; otherwise the previous values
    // stay.
    if (auto module = FindProcessModule()) {
        gMainModuleBase = module->baseAddress;
        gMainModuleEnd = module->baseAddress + std::uintptr_t(module->baseSize);
    }
    gUnicodeClassList = extraClasses;
    gUnicodeClassList.insert(gUnicodeClassList.end(), std::begin(kDefaultUnicodeClasses),
                             std::end(kDefaultUnicodeClasses));

    struct Wanted {
        bool on;
        ApiHook& hook;
        const char* name;
        const void* replacement;
    };
    const Wanted wanted[] = {
        {hookSetWindowLong, gSetWindowLongHook, "SetWindowLongA", reinterpret_cast<const void*>(&HookedSetWindowLongA)},
        {hookCreateWindowEx, gCreateWindowExHook, "CreateWindowExA",
         reinterpret_cast<const void*>(&HookedCreateWindowExA)},
        {hookDrawText, gDrawTextHook, "DrawTextA", reinterpret_cast<const void*>(&HookedDrawTextA)},
    };
    std::vector<std::string> failed;
    // Hooks that were not asked for are skipped. Each one that fails to install writes an "EEE,"
    // log line, and its export name is returned, so an empty result means every requested hook is
    // in place.
    for (const auto& w : wanted) {
        if (w.on && !w.hook.HookExport("user32.dll", w.name, w.replacement)) {
            WriteHookLog(std::string("EEE,") + w.name, "", "");
            failed.push_back(w.name);
        }
    }
    return failed;
}

// Without a name, it returns the first module the snapshot lists; with a name, it returns the
// first module whose lower-cased name matches. Names are converted with code page 0 in both
// directions.
std::optional<ModuleInfo> FindProcessModule(DWORD processId, std::optional<std::string_view> name)
{
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (!snapshot.Valid())
        return std::nullopt;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    WideText wanted = name ? WideLower(CodePageToWide(*name, 0)) : WideText();
    for (BOOL ok = Module32FirstW(snapshot.Get(), &entry); ok; ok = Module32NextW(snapshot.Get(), &entry)) {
        if (!name || WideLower(WideText::FromWide(entry.szModule)).View() == wanted.View()) {
            return ModuleInfo{entry.th32ProcessID, reinterpret_cast<std::uintptr_t>(entry.modBaseAddr),
                              entry.modBaseSize, entry.hModule,
                              WideToCodePage(WideText::FromWide(entry.szModule), 0),
                              WideToCodePage(WideText::FromWide(entry.szExePath), 0)};
        }
    }
    return std::nullopt;
}

// Writes one CRLF-ended line such as "2020-01-02 03:04:05 >> tag  :  a  :  b"; the number of bytes
// written is not checked.
void WriteHookLog(std::string_view tag, std::string_view text1, std::string_view text2)
{
    if (!gHookLogFile.Valid())
        return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    std::string line = std::string(stamp) + " >> " + std::string(tag) + "  :  " + std::string(text1) + "  :  " +
                       std::string(text2) + "\r\n";
    DWORD written = 0;
    WriteFile(gHookLogFile.Get(), line.data(), DWORD(line.size()), &written, nullptr);
}

std::string GetClassNameText(HWND window)
{
    // Class names longer than the 511-character buffer are cut short; a failed call gives an empty
    // string.
    wchar_t buffer[512]{};
    int n = GetClassNameW(window, buffer, int(std::size(buffer)));
    return n > 0 ? WideToCodePage(WideText::FromWide(std::wstring_view(buffer, std::size_t(n))), 0) : std::string();
}

// Returns a 1-based position so that 0 can mean not found: with extras {"MyClass"}, "Button" gives
// 2.
int FindUnicodeClass(std::string_view className)
{
    for (std::size_t i = 0; i < gUnicodeClassList.size(); ++i) {
        if (gUnicodeClassList[i] == className)
            return int(i + 1);
    }
    return 0;
}

// A null pointer is converted as an empty string.
WideText Cp936ToWide(const char* text) { return CodePageToWide(text ? text : "", 936); }

WideText GetWindowTextWide(HWND window)
{
    int n = GetWindowTextLengthW(window);
    // One extra character leaves room for the terminator. The string is then cut to the count
    // actually copied, which a failure makes 0.
    std::wstring buffer(std::size_t(n) + 1, L'\0');
    int got = GetWindowTextW(window, buffer.data(), n + 1);
    buffer.resize(std::size_t(std::max(got, 0)));
    return WideText::FromWide(buffer);
}

LONG WINAPI HookedSetWindowLongA(HWND window, int index, LONG value)
{
    // Only GWL_WNDPROC changes are redirected; for a listed class, the new procedure goes in
    // through SetWindowLongW, and every other index or class reaches the original function.
    if (index == kWindowProcIndex) {
        std::string className = GetClassNameText(window);
        if (gHookLogFile.Valid())
            WriteHookLog("O_SetWindowLongA",
                         Hex(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))) + " - " +
                             std::to_string(reinterpret_cast<std::uintptr_t>(window)),
                         Hex(gMainModuleBase) + " - " + Hex(gMainModuleEnd) + "  :  " + className);
        if (FindUnicodeClass(className))
            return SetWindowLongW(window, index, value);
    }
    return CallUnpatched(gSetWindowLongHook, [&] { return SetWindowLongA(window, index, value); });
}

HWND WINAPI HookedCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    HWND window;
    // A listed class is created through CreateWindowExW, with both names converted from code page
    // 936; an atom or an unlisted class goes to the original function.
    if (NamesClass(className) && FindUnicodeClass(className)) {
        std::wstring wideClass = Cp936ToWide(className).WStr();
        std::wstring wideName = Cp936ToWide(windowName).WStr();
        window = CreateWindowExW(exStyle, wideClass.c_str(), wideName.c_str(), style, x, y, width, height, parent, menu,
                                 instance, param);
    } else {
        window = CallUnpatched(gCreateWindowExHook, [&] {
            return CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                                   param);
        });
    }
    if (gHookLogFile.Valid()) {
        // Atoms and other small values are logged as hex rather than read as strings.
        std::string classPart = NamesClass(className) ? std::string(className) : Hex(std::uintptr_t(className));
        std::string namePart = NamesClass(windowName) ? std::string(windowName) : Hex(std::uintptr_t(windowName));
        WriteHookLog("O_CreateWindowExA",
                     Hex(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))) + " - " +
                         std::to_string(reinterpret_cast<std::uintptr_t>(window)),
                     classPart + " | " + namePart);
    }
    return window;
}

int WINAPI HookedDrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    // Button captions are drawn from the window's own wide text with its full length, so the text
    // and count passed in are ignored; DCs without a window, and every other class, go to the
    // original function.
    if (HWND window = WindowFromDC(dc)) {
        std::string className = GetClassNameText(window);
        WriteHookLog("O_DrawTextA", className, "");
        bool button = className == "Button" || std::find(std::begin(kRuntimeButtonClasses),
                                                         std::end(kRuntimeButtonClasses),
                                                         className) != std::end(kRuntimeButtonClasses);
        if (button) {
            std::wstring caption = GetWindowTextWide(window).WStr();
            return DrawTextW(dc, caption.c_str(), GetWindowTextLengthW(window), rect, format);
        }
    }
    return CallUnpatched(gDrawTextHook, [&] { return DrawTextA(dc, text, count, rect, format); });
}

namespace {

// Defined last in this file, so destroyed first at exit: the hooks come out while the class
// list, the log file and the lock that the hooked functions use still exist. Taken out in
// the order SetWindowLongA, CreateWindowExA, DrawTextA.
struct HooksOutFirst {
    ~HooksOutFirst()
    {
        gSetWindowLongHook.Unhook();
        gCreateWindowExHook.Unhook();
        gDrawTextHook.Unhook();
    }
} gHooksOutFirst;

} // namespace
