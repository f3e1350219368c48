// A visible top-level window to hold the controls of a UI test, and message pumping.
#pragma once
#ifdef _WIN32
#include "core/files/UniqueHandle.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/UiResources.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// Runs the messages waiting for this thread (paints, posted notifications).
inline void PumpMessages()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Runs this thread's messages until done() holds or ms milliseconds have passed, and gives
// done()'s last answer. For what the program does later (a timer, a posted message, another
// thread or process): a loaded or emulated machine does it late, so a test waits for it
// instead of looking at once.
template <class Done>
bool PumpUntil(Done done, DWORD ms = 20000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (done())
            return true;
        if (GetTickCount() - start >= ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// A key going down or up on the keyboard, as SendInput takes it.
inline INPUT KeyInput(WORD key, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

// Keys pressed in order and released in reverse order, as SendInput takes them.
inline std::vector<INPUT> KeyInputs(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys)
        inputs.push_back(KeyInput(key, false));
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        inputs.push_back(KeyInput(*key, true));
    return inputs;
}

// A left click at a point of the screen as SendInput takes it: the pointer moved there, the
// button pressed and released, the keys held (Shift, Ctrl) down before and up after.
inline std::vector<INPUT> ClickInputs(POINT at, const std::vector<WORD>& held = {})
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> inputs;
    for (WORD vk : held)
        inputs.push_back(KeyInput(vk, false));
    for (DWORD flags : {DWORD(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE), DWORD(MOUSEEVENTF_LEFTDOWN),
                        DWORD(MOUSEEVENTF_LEFTUP)}) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dx = (at.x * 65536 + width - 1) / width;
        in.mi.dy = (at.y * 65536 + height - 1) / height;
        in.mi.dwFlags = flags;
        inputs.push_back(in);
    }
    for (auto vk = std::rbegin(held); vk != std::rend(held); ++vk)
        inputs.push_back(KeyInput(*vk, true));
    return inputs;
}

// The keys typed on the keyboard (SendInput): they reach whatever has the keys.
inline bool TypeKeys(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs = KeyInputs(keys);
    return SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// A left click at a point of the screen (SendInput), the pointer moved there first.
inline bool ClickScreen(POINT at)
{
    if (!SetCursorPos(at.x, at.y))
        return false;
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(2, in, sizeof(INPUT)) == 2;
}

// The list's row with the keys (focused and the selection mark), the others given selected too.
inline void FocusRow(HWND list, int focused, std::initializer_list<int> alsoSelected = {})
{
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int row : alsoSelected)
        ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, focused, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetSelectionMark(list, focused);
}

// The clipboard's text. Wine's clipboard manager opens the clipboard a moment after each
// change, so a test that reads it right after a copy waits for it (two seconds at most, then
// "<not opened>").
inline std::u16string ClipboardText()
{
    bool opened = false;
    for (int attempt = 0; attempt < 200 && !(opened = OpenClipboard(nullptr)); ++attempt)
        Sleep(10);
    if (!opened)
        return u"<not opened>";
    std::u16string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// The tip a tab control's tooltip gives for tab i: a mouse move over the tab (sent, so no
// pointer is moved and tests running side by side on one display do not meet), then the
// tooltip's text for the strip's one tool, asked for as it asks when it shows.
inline std::wstring TabTipText(HWND tabs, HWND tooltip, int tab)
{
    RECT item{};
    if (!SendMessageW(tabs, TCM_GETITEMRECT, tab, LPARAM(&item)))
        return {};
    SendMessageW(tabs, WM_MOUSEMOVE, 0, MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    if (!SendMessageW(tooltip, TTM_ENUMTOOLSW, 0, LPARAM(&tool)))
        return {};
    wchar_t text[256]{};
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 256, LPARAM(&tool));
    return text;
}

// Whether the window's client area, drawn into a bitmap of width x height, shows a pixel of
// this colour in the rows from top up to bottom.
inline bool PrintedClientShowsColour(HWND window, COLORREF colour, int width, int height, int top = 0,
                                     int bottom = 1 << 30)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(window, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT | PRF_ERASEBKGND);
    bool found = false;
    for (int y = top < 0 ? 0 : top; y < bottom && y < height && !found; ++y)
        for (int x = 0; x < width && !found; ++x)
            found = GetPixel(dc, x, y) == colour;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return found;
}

// Whether the tooltip, drawn into a bitmap at the given size, shows a pixel of this colour.
inline bool TooltipDrawsColour(HWND tooltip, COLORREF colour, int width = 160, int height = 24)
{
    SetWindowPos(tooltip, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return PrintedClientShowsColour(tooltip, colour, width, height);
}

struct ProcessWindowSearch {
    DWORD pid;
    const wchar_t* className;
    HWND found;
};

// A named callback: the 32-bit build cannot pass a lambda as a stdcall procedure.
inline BOOL CALLBACK MatchProcessWindow(HWND h, LPARAM lp)
{
    auto* s = reinterpret_cast<ProcessWindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    wchar_t cls[64]{};
    GetClassNameW(h, cls, 64);
    if (owner != s->pid || lstrcmpW(cls, s->className) != 0)
        return TRUE;
    s->found = h;
    return FALSE;
}

// The first top-level window of the process with this class name, or null.
inline HWND FindProcessWindow(DWORD processId, const wchar_t* className)
{
    ProcessWindowSearch search{processId, className, nullptr};
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// This process's environment block with TMP and TEMP set to the folder, for a program
// started by a test that must keep its temporary files in a scratch folder.
inline std::wstring EnvironmentWithTemp(const std::wstring& folder)
{
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* p = strings; *p; p += wcslen(p) + 1)
        if (_wcsnicmp(p, L"TMP=", 4) != 0 && _wcsnicmp(p, L"TEMP=", 5) != 0)
            block += std::wstring(p) + L'\0';
    FreeEnvironmentStringsW(strings);
    block += L"TMP=" + folder + L'\0' + L"TEMP=" + folder + L'\0' + L'\0';
    return block;
}

// Hidden: controls answer their messages all the same, and the display server need not map it.
class TestHostWindow {
public:
    explicit TestHostWindow(int width = 640, int height = 480)
    {
        if (!gDefaultControlFont)
            InitUiResources();
        window_ = CreateTopLevelWindow({.text = W(u"UI test"), .x = 10, .y = 10, .width = width, .height = height,
                                        .hidden = true, .windowProc = HoverTrackingWindowProc});
    }
    HWND Get() const { return window_.Get(); }

private:
    UniqueWindow window_;
};

// Pixels of a 32-bit top-down bitmap selected into a memory DC.
class Picture {
public:
    Picture(int width, int height)
        : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        pixels_ = static_cast<const std::uint32_t*>(bits);
    }
    ~Picture()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // As a COLORREF.
    COLORREF At(int x, int y) const
    {
        std::uint32_t p = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Whether some pixel of the rectangle is near the colour (text is drawn smoothed).
    bool Holds(const RECT& r, COLORREF colour) const
    {
        auto alike = [](int a, int b) { return a - b < 48 && b - a < 48; };
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                COLORREF c = At(x, y);
                if (alike(GetRValue(c), GetRValue(colour)) && alike(GetGValue(c), GetGValue(colour)) &&
                    alike(GetBValue(c), GetBValue(colour)))
                    return true;
            }
        return false;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    const std::uint32_t* pixels_ = nullptr;
};

// What a control paints into a bitmap of its client area (WM_PRINTCLIENT runs the same
// drawing, custom-draw notifications included, as a WM_PAINT).
class ClientPicture : public Picture {
public:
    explicit ClientPicture(HWND control) : Picture(ClientSize(control).cx, ClientSize(control).cy)
    {
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Dc()), PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
    }

private:
    static SIZE ClientSize(HWND control)
    {
        RECT client{};
        GetClientRect(control, &client);
        return {client.right, client.bottom};
    }
};

// A whole window as it was drawn, frame, caption and menu included: its pending paint done,
// then its window DC read back. Coordinates are the window's (0, 0 its top-left corner).
class WindowPicture : public Picture {
public:
    explicit WindowPicture(HWND window) : Picture(WindowSize(window).cx, WindowSize(window).cy)
    {
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HDC dc = GetWindowDC(window);
        BitBlt(Dc(), 0, 0, Width(), Height(), dc, 0, 0, SRCCOPY);
        ReleaseDC(window, dc);
        GdiFlush();
    }
    // A rectangle in screen coordinates as the window's.
    static RECT FromScreen(HWND window, RECT r)
    {
        RECT w{};
        GetWindowRect(window, &w);
        OffsetRect(&r, -w.left, -w.top);
        return r;
    }

private:
    static SIZE WindowSize(HWND window)
    {
        RECT r{};
        GetWindowRect(window, &r);
        return {r.right - r.left, r.bottom - r.top};
    }
};

// Whether the area of the picture shows the text as this font draws it: somewhere in it the
// pixels nearer the area's text colour than its background are those of the text drawn alone
// (nine in ten of them: smoothed edges may differ). The background is the area's commonest
// colour, the text colour the one farthest from it. A character the font lacks draws as a
// box, which does not pass for the font's own character.
inline bool ShowsText(const Picture& picture, RECT area, std::wstring_view text, const LOGFONTW& font)
{
    const RECT whole{0, 0, picture.Width(), picture.Height()};
    IntersectRect(&area, &area, &whole);
    if (IsRectEmpty(&area) || text.empty())
        return false;
    auto distance = [](COLORREF a, COLORREF b) {
        return std::abs(int(GetRValue(a)) - int(GetRValue(b))) + std::abs(int(GetGValue(a)) - int(GetGValue(b))) +
               std::abs(int(GetBValue(a)) - int(GetBValue(b)));
    };
    std::map<COLORREF, int> counts;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            ++counts[picture.At(x, y)];
    const COLORREF background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    COLORREF ink = background;
    for (const auto& [colour, count] : counts)
        if (distance(colour, background) > distance(ink, background))
            ink = colour;
    if (ink == background)
        return false;
    auto inked = [&](const Picture& p, int x, int y) {
        const COLORREF c = p.At(x, y);
        return distance(c, ink) < distance(c, background);
    };

    // The text drawn alone in the same colours, cut to its ink.
    HFONT made = CreateFontIndirectW(&font);
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, made);
    SIZE extent{};
    GetTextExtentPoint32W(screen, text.data(), int(text.size()), &extent);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    Picture alone(extent.cx + 4, extent.cy + 4);
    HBRUSH fill = CreateSolidBrush(background);
    const RECT all{0, 0, alone.Width(), alone.Height()};
    FillRect(alone.Dc(), &all, fill);
    DeleteObject(fill);
    previous = SelectObject(alone.Dc(), made);
    SetBkMode(alone.Dc(), TRANSPARENT);
    SetTextColor(alone.Dc(), ink);
    TextOutW(alone.Dc(), 2, 2, text.data(), int(text.size()));
    SelectObject(alone.Dc(), previous);
    DeleteObject(made);
    GdiFlush();
    RECT cut{alone.Width(), alone.Height(), 0, 0};
    for (int y = 0; y < alone.Height(); ++y)
        for (int x = 0; x < alone.Width(); ++x)
            if (inked(alone, x, y))
                cut = {std::min<LONG>(cut.left, x), std::min<LONG>(cut.top, y), std::max<LONG>(cut.right, x + 1),
                       std::max<LONG>(cut.bottom, y + 1)};
    const int w = cut.right - cut.left, h = cut.bottom - cut.top;
    if (w <= 0 || h <= 0)
        return false;
    std::vector<char> shape;
    for (int y = cut.top; y < cut.bottom; ++y)
        for (int x = cut.left; x < cut.right; ++x)
            shape.push_back(inked(alone, x, y));
    const int areaWidth = area.right - area.left;
    std::vector<char> seen;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            seen.push_back(inked(picture, x, y));

    for (int top = 0; top + h <= area.bottom - area.top; ++top)
        for (int left = 0; left + w <= areaWidth; ++left) {
            int both = 0, either = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool a = shape[std::size_t(y * w + x)];
                    const bool b = seen[std::size_t((top + y) * areaWidth + left + x)];
                    both += a && b;
                    either += a || b;
                }
            if (both * 10 >= either * 9)
                return true;
        }
    return false;
}

// Sets a folder's last access time years back, so that the next read of it moves the time, as
// it does for a folder that changed since it was last read. False when the time was not set.
inline bool MakeLastAccessOld(const std::wstring& folder)
{
    const UniqueHandle h(CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const SYSTEMTIME old{2020, 1, 0, 1, 12, 0, 0, 0};
    FILETIME time{};
    return h.Valid() && SystemTimeToFileTime(&old, &time) && SetFileTime(h.Get(), nullptr, &time, nullptr);
}

// Answers the system dialog boxes (#32770) this thread shows: once a box has run the messages
// that start it, notes what it shows and presses OK, or Cancel when told to.
class SystemDialogAnswerer {
public:
    struct Shown {
        std::wstring caption;
        // A folder dialog's selected tree item: its text and its parents' up to the top.
        std::vector<std::wstring> selectedItem;
        std::wstring folder;  // a file dialog's folder
        std::wstring name;    // a file dialog's file name
    };
    explicit SystemDialogAnswerer(bool pressOk = true)
    {
        pressOk_ = pressOk;
        shown.clear();
        answered_.clear();
        hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~SystemDialogAnswerer() { UnhookWindowsHookEx(hook_); }
    SystemDialogAnswerer(const SystemDialogAnswerer&) = delete;
    SystemDialogAnswerer& operator=(const SystemDialogAnswerer&) = delete;

    static inline std::vector<Shown> shown;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
    {
        if (code == HCBT_ACTIVATE) {
            wchar_t className[16] = {};
            GetClassNameW(reinterpret_cast<HWND>(wp), className, 16);
            // A box is activated again when another program's window took the focus for a
            // while (tests side by side share the display): it is answered once.
            const auto box = reinterpret_cast<HWND>(wp);
            if (lstrcmpW(className, L"#32770") == 0 && !dialog_ &&
                std::find(answered_.begin(), answered_.end(), box) == answered_.end()) {
                dialog_ = box;
                answered_.push_back(box);
                SetTimer(nullptr, 0, 0, Answer);  // after the messages the box posted itself
            }
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static BOOL CALLBACK FindTree(HWND child, LPARAM found)
    {
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        if (lstrcmpiW(className, WC_TREEVIEWW) != 0)
            return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    static void CALLBACK Answer(HWND, UINT, UINT_PTR timer, DWORD)
    {
        KillTimer(nullptr, timer);
        Shown seen;
        wchar_t text[MAX_PATH] = {};
        GetWindowTextW(dialog_, text, MAX_PATH);
        seen.caption = text;
        HWND tree = nullptr;
        EnumChildWindows(dialog_, FindTree, reinterpret_cast<LPARAM>(&tree));
        for (auto item = tree ? TreeView_GetSelection(tree) : nullptr; item; item = TreeView_GetParent(tree, item)) {
            TVITEMW tvi{};
            tvi.mask = TVIF_TEXT;
            tvi.hItem = item;
            tvi.pszText = text;
            tvi.cchTextMax = MAX_PATH;
            TreeView_GetItem(tree, &tvi);
            seen.selectedItem.push_back(text);
        }
        // A folder dialog takes the numbers of these messages for others of its own.
        if (!tree && SendMessageW(dialog_, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text)) > 0)
            seen.folder = text;
        if (!tree && SendMessageW(dialog_, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(text)) > 0)
            seen.name = text;
        shown.push_back(seen);
        PostMessageW(dialog_, WM_COMMAND, pressOk_ ? IDOK : IDCANCEL, 0);
        dialog_ = nullptr;
    }

    static inline bool pressOk_ = true;
    static inline HWND dialog_ = nullptr;
    static inline std::vector<HWND> answered_;
    HHOOK hook_;
};

// While it lives, each paint of the windows waits ms first (as on a busy machine) and is
// counted with its time; ms 0 leaves them alone. One at a time. The window procedures are
// replaced outright: a comctl32 subclass asks wine's server for the window's property at each
// message, which alone doubled the time of a find pass.
class SlowPaints {
public:
    SlowPaints(std::initializer_list<HWND> windows, DWORD ms) : ms_(ms)
    {
        if (ms_ == 0)
            return;
        current_ = this;
        for (HWND window : windows)
            if (window)
                previous_.emplace_back(window, reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                                                   window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc))));
    }
    ~SlowPaints()
    {
        for (const auto& [window, proc] : previous_)
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
        if (current_ == this)
            current_ = nullptr;
    }
    SlowPaints(const SlowPaints&) = delete;
    SlowPaints& operator=(const SlowPaints&) = delete;
    int paints = 0;
    double seconds = 0;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
    {
        SlowPaints* slow = current_;
        WNDPROC previous = nullptr;
        for (const auto& [w, proc] : slow->previous_)
            if (w == window)
                previous = proc;
        if (msg != WM_PAINT)
            return CallWindowProcW(previous, window, msg, wp, lp);
        const auto t0 = std::chrono::steady_clock::now();
        Sleep(slow->ms_);
        const LRESULT result = CallWindowProcW(previous, window, msg, wp, lp);
        slow->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++slow->paints;
        return result;
    }
    static inline SlowPaints* current_ = nullptr;
    std::vector<std::pair<HWND, WNDPROC>> previous_;
    DWORD ms_;
};

} // namespace testing_support
#endif
