// Base of the windows this code implements as C++ classes: the static window procedure
// stores the object at WM_NCCREATE, forwards messages to the virtual handlers, and the
// pointer is cleared before the object goes away (at WM_NCDESTROY, or in the destructor
// before the window is destroyed), so no message ever reaches a dead object.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <optional>

class WindowBase {
public:
    WindowBase() = default;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;
    virtual ~WindowBase();

    HWND Handle() const { return hwnd_; }

protected:
    // Registers (className) once for this program with the shared procedure and creates the
    // window. False when registration or creation failed.
    bool CreateWindowOfClass(const wchar_t* className, DWORD exStyle, DWORD style, const wchar_t* title, int x,
                             int y, int width, int height, HWND parent, HMENU menuOrId,
                             HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

    // Handlers return a result when they answered the message; nullopt lets it go on to
    // DefWindowProcW.
    virtual bool OnCreate(const CREATESTRUCTW&) { return true; }
    virtual std::optional<LRESULT> OnCommand(WORD /*id*/, WORD /*code*/, HWND /*control*/) { return std::nullopt; }
    virtual std::optional<LRESULT> OnNotify(const NMHDR&) { return std::nullopt; }
    virtual void OnSize(int /*width*/, int /*height*/) {}
    virtual void OnPaint(HDC) {}
    virtual void OnDestroy() {}
    // Everything else; the default passes the message on.
    virtual std::optional<LRESULT> OnMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }

private:
    static LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    void Detach();

    HWND hwnd_ = nullptr;
};
#endif
