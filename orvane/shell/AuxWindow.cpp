/*
 * Helpers for the program's auxiliary Win32 windows: starting programs and shell targets, running
 * a nested modal message loop, placing windows on screen, creating child controls and building the
 * shared UI font. RunModalWindow pushes each window onto a stack that CurrentModalWindow reads and
 * CloseModalWindows empties from the innermost window outward, raising a flag that
 * ClosingForShutdown reports while those windows are destroyed. UiFontHandle keeps one font object
 * made from gUiFont and remakes it only when gUiFont's settings change; ApplyUiFont hands it to
 * controls. The centring functions compute an origin, then keep the window inside its monitor's
 * work area.
 */
#include "AuxWindow.h"

#include "core/text/CodePage.h"
#include "core/ui/ModalWindow.h"
#include "core/ui/MonitorPlacement.h"
#include "core/ui/UiHandles.h"
#include "core/ui/UiResources.h"
#include "core/ui/UiState.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

namespace {

// A window is taken off this stack when its modal loop ends or when CloseModalWindows pops it.
std::vector<HWND> gModalWindows;  // innermost last
bool gClosingForShutdown = false;

// Holds the last font object made and the settings it came from; valid stays false until the first
// creation succeeds.
struct MadeUiFont {
    UniqueFont font;
    UiFont made;
    bool valid = false;
};
MadeUiFont gMadeUiFont;

// Compares every field UiLogFont reads, so equal settings give an identical font.
bool SameFont(const UiFont& a, const UiFont& b)
{
    return a.angle == b.angle && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut && a.sizePoints == b.sizePoints && a.face.View() == b.face.View();
}

} // namespace

// Starts the program without waiting for it; both handles are closed at once because nothing
// tracks the child. Returns false only when CreateProcessW fails.
static bool StartDetachedProcess(const std::wstring& program, const std::wstring& commandLine)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command-line buffer, so a mutable copy is passed.
    std::wstring line = commandLine;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Callers start processes through this pointer, so it can be pointed at another function with the
// same signature.
bool (*gStartDetachedProcess)(const std::wstring& program, const std::wstring& commandLine) = StartDetachedProcess;

void OpenWithShell(std::string_view target)
{
    // Through ShellExecuteExW with the process handle left unasked: nothing waits for the
    // browser, which may never end.
    const std::wstring file = CodePageToWide(target, 0).WStr();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NO_UI keeps the shell from showing its own error dialogs; ASYNCOK lets the call return
    // before the launch completes.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_ASYNCOK;
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);
}

// Shows the window over its owner and pumps messages until the window is destroyed; a null or dead
// window returns at once.
void RunModalWindow(HWND window, HWND owner)
{
    if (!window || !IsWindow(window))
        return;
    MakeModalOver(window, owner);
    gModalWindows.push_back(window);
    ShowWindow(window, SW_SHOW);
    MSG msg{};
    while (IsWindow(window)) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // A return of 0 means WM_QUIT was taken; it is posted again so the enclosing loop also
        // sees it and ends.
        if (got == 0) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        // IsDialogMessageW handles Tab and other keyboard navigation between the window's
        // controls.
        if (!IsDialogMessageW(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Removed by value rather than popped, because CloseModalWindows may already have taken it off
    // the stack.
    gModalWindows.erase(std::remove(gModalWindows.begin(), gModalWindows.end(), window), gModalWindows.end());
    if (IsWindow(window))
        ReleaseModalOwner(window);  // the program is ending: its own loop must reach the owner
}

HWND CurrentModalWindow()
{
    return gModalWindows.empty() ? nullptr : gModalWindows.back();
}

void CloseModalWindows()
{
    // Window procedures read this flag through ClosingForShutdown while DestroyWindow runs below.
    gClosingForShutdown = true;
    // Innermost first, so each nested window is destroyed before the window it was made modal
    // over.
    while (!gModalWindows.empty()) {
        HWND w = gModalWindows.back();
        gModalWindows.pop_back();
        if (IsWindow(w))
            DestroyWindow(w);
    }
    gClosingForShutdown = false;
}

bool ClosingForShutdown()
{
    return gClosingForShutdown;
}

bool RegisterAuxWindowClass(const wchar_t* className, WNDPROC proc)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one is the Win32 form for a class background brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    // A class that is already registered counts as success, so repeated calls are harmless.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

namespace {

// A window centred on something near a screen edge would open partly off screen (the Find
// window at the mouse cursor, a window centred on a main window that reaches past the edge):
// it is moved inside the work area of the monitor it is on.
void MoveInsideWorkArea(HWND window, int left, int top)
{
    RECT own{};
    GetWindowRect(window, &own);
    RECT placed{left, top, left + (own.right - own.left), top + (own.bottom - own.top)};
    RECT bounds{};
    RECT work{};
    const HMONITOR monitor = MonitorFromRect(&placed, MONITOR_DEFAULTTONEAREST);
    // If the monitor bounds cannot be read, the requested position is used unchanged.
    if (GetMonitorBounds(monitor, bounds, &work))
        placed = PlaceRectInside(placed, work, false);
    SetWindowPos(window, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void CentreOnWindow(HWND window, HWND other)
{
    RECT own{};
    RECT on{};
    GetWindowRect(window, &own);
    // With no other window, or none whose rectangle can be read, the window stays where it is.
    if (!other || !GetWindowRect(other, &on))
        return;
    const int w = own.right - own.left;
    const int h = own.bottom - own.top;
    // Example: other spans x 100 to 900 and the window is 400 wide, so left = 100 + 400 - 200 =
    // 300.
    MoveInsideWorkArea(window, on.left + (on.right - on.left) / 2 - w / 2, on.top + (on.bottom - on.top) / 2 - h / 2);
}

void CentreOnCursor(HWND window)
{
    RECT own{};
    POINT p{};
    GetWindowRect(window, &own);
    GetCursorPos(&p);
    // Example: cursor at (500, 400) and a 200 by 100 window give an origin of (400, 350).
    MoveInsideWorkArea(window, p.x - (own.right - own.left) / 2, p.y - (own.bottom - own.top) / 2);
}

HWND AddControl(HWND parent, const wchar_t* className, const WideText& text, DWORD style, int x, int y, int width,
                int height, int id, DWORD exStyle)
{
    HWND h = CreateWindowExW(exStyle, className, text.WStr().c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                             nullptr);
    if (h && gDefaultControlFont)
        SendMessageW(h, WM_SETFONT, WPARAM(gDefaultControlFont), FALSE);
    return h;
}

LOGFONTW UiLogFont()
{
    LOGFONTW lf{};
    HDC screen = GetDC(nullptr);
    // A negative height asks for character height; 9 points at 96 dpi gives -MulDiv(9, 96, 72) =
    // -12.
    lf.lfHeight = -MulDiv(gUiFont.sizePoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    lf.lfWeight = gUiFont.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = gUiFont.italic;
    lf.lfUnderline = gUiFont.underline;
    lf.lfStrikeOut = gUiFont.strikeOut;
    lf.lfEscapement = gUiFont.angle;
    lf.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = gUiFont.face.WStr();
    // At most LF_FACESIZE - 1 characters are copied, and the zeroed struct keeps the name
    // terminated.
    face.copy(lf.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    return lf;
}

HFONT UiFontHandle()
{
    // An empty face means no custom UI font, so callers such as ApplyUiFont leave fonts alone.
    if (gUiFont.face.View().empty())
        return nullptr;
    if (gMadeUiFont.valid && SameFont(gMadeUiFont.made, gUiFont))
        return gMadeUiFont.font.Get();
    const LOGFONTW lf = UiLogFont();
    UniqueFont made(CreateFontIndirectW(&lf));
    // On failure the previous font, or null if none was made, is returned and the cache is kept.
    if (!made)
        return gMadeUiFont.font.Get();
    // The earlier font object stays alive until here: windows that still use it are given
    // the new one by their callers.
    gMadeUiFont.font = std::move(made);
    gMadeUiFont.made = gUiFont;
    gMadeUiFont.valid = true;
    return gMadeUiFont.font.Get();
}

void ApplyUiFont(HWND parent, std::initializer_list<int> ids)
{
    HFONT font = UiFontHandle();
    if (!font)
        return;
    for (int id : ids)
        if (HWND h = GetDlgItem(parent, id))
            SendMessageW(h, WM_SETFONT, WPARAM(font), TRUE);
}

std::u16string ControlText16(HWND control)
{
    const int n = GetWindowTextLengthW(control);
    // One extra slot for the terminator; the reported length can exceed the copied text, hence the
    // resize to wcslen.
    std::wstring text(std::size_t(std::max(n, 0)) + 1, L'\0');
    GetWindowTextW(control, text.data(), n + 1);
    text.resize(wcslen(text.c_str()));
    // Each wchar_t unit is copied into one char16_t unit.
    return std::u16string(text.begin(), text.end());
}
