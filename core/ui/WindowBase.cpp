/*
 * Ties each window to its C++ object. CreateWindowOfClass registers the class with StaticProc and
 * passes the object as the creation parameter. StaticProc stores the object in GWLP_USERDATA at
 * WM_NCCREATE and hands every later message to Dispatch, which calls the virtual handlers. Detach
 * clears that pointer, either at WM_NCDESTROY or from the destructor before DestroyWindow.
 */
#include "WindowBase.h"

WindowBase::~WindowBase()
{
    // Detaching first means the WM_DESTROY and WM_NCDESTROY that DestroyWindow sends find no
    // object and go to DefWindowProcW, not to the handlers of an object being torn down; OnDestroy
    // therefore does not run on this path.
    if (HWND h = hwnd_) {
        Detach();
        DestroyWindow(h);
    }
}

void WindowBase::Detach()
{
    if (hwnd_)
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
}

bool WindowBase::CreateWindowOfClass(const wchar_t* className, DWORD exStyle, DWORD style, const wchar_t* title,
                                     int x, int y, int width, int height, HWND parent, HMENU menuOrId,
                                     HBRUSH background)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // The background brush counts only at the first registration of a class name; later windows of
    // that class keep the first one.
    if (!GetClassInfoExW(instance, className, &existing)) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = StaticProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = background;
        wc.lpszClassName = className;
        if (!RegisterClassExW(&wc))
            return false;
    } else if (existing.lpfnWndProc != StaticProc) {
        return false;
    }
    return CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId, instance, this) !=
           nullptr;
}

LRESULT CALLBACK WindowBase::StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Messages that arrive before WM_NCCREATE find no pointer and take the default path.
    auto* self = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        self->Detach();
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return self->Dispatch(msg, wp, lp);
}

LRESULT WindowBase::Dispatch(UINT msg, WPARAM wp, LPARAM lp)
{
    std::optional<LRESULT> result;
    switch (msg) {
    case WM_CREATE:
        // Answering -1 makes CreateWindowExW fail and return null.
        return OnCreate(*reinterpret_cast<CREATESTRUCTW*>(lp)) ? 0 : -1;
    case WM_COMMAND:
        result = OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
        break;
    case WM_NOTIFY:
        result = OnNotify(*reinterpret_cast<NMHDR*>(lp));
        break;
    case WM_SIZE:
        OnSize(LOWORD(lp), HIWORD(lp));
        result = 0;
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd_, &ps);
        OnPaint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_DESTROY:
        OnDestroy();
        result = 0;
        break;
    default:
        result = OnMessage(msg, wp, lp);
        break;
    }
    return result ? *result : DefWindowProcW(hwnd_, msg, wp, lp);
}
