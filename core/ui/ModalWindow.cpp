#include "ModalWindow.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR kKeptFocusId = 0x4B46;  // "KF"
constexpr UINT_PTR kModalId = 0x4D4F;      // "MO"

bool CanTakeFocus(HWND window, HWND control)
{
    return control && IsWindow(control) && IsChild(window, control) && IsWindowVisible(control) &&
           IsWindowEnabled(control);
}

// The reference data is the control that had the keys when the window lost the front.
LRESULT CALLBACK KeptFocusProc(HWND window, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR kept)
{
    if (msg == WM_ACTIVATE && LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        SetWindowSubclass(window, KeptFocusProc, id, DWORD_PTR(IsChild(window, focus) ? focus : nullptr));
    } else if (msg == WM_ACTIVATE && LOWORD(wp) == WA_ACTIVE && !HIWORD(wp)) {
        // The window's own handling first: the default one gives the keys to the window.
        const LRESULT result = DefSubclassProc(window, msg, wp, lp);
        if (CanTakeFocus(window, HWND(kept)) && GetActiveWindow() == window)
            SetFocus(HWND(kept));
        return result;
    } else if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(window, KeptFocusProc, id);
    }
    return DefSubclassProc(window, msg, wp, lp);
}

UINT ReleaseOwnerMessage()
{
    static const UINT message = RegisterWindowMessageW(L"OrvReleaseModalOwner");
    return message;
}

// The reference data is the owner this window disabled. Destroying a shown window hides it
// first, and hiding the active window gives the front to the next window that can take it:
// the owner once it is enabled, else whatever lies below, another program's window too.
LRESULT CALLBACK ModalProc(HWND window, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR owner)
{
    const bool hiding =
        msg == WM_WINDOWPOSCHANGING && (reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_HIDEWINDOW) != 0;
    const bool release = msg == ReleaseOwnerMessage();
    if (hiding || release || msg == WM_NCDESTROY) {
        RemoveWindowSubclass(window, ModalProc, id);
        if (owner && IsWindow(HWND(owner)))
            EnableWindow(HWND(owner), TRUE);
    }
    return release ? 0 : DefSubclassProc(window, msg, wp, lp);
}

} // namespace

bool KeepFocusAcrossActivation(HWND window)
{
    return window && SetWindowSubclass(window, KeptFocusProc, kKeptFocusId, 0) != FALSE;
}

void MakeModalOver(HWND window, HWND owner)
{
    if (!window)
        return;
    KeepFocusAcrossActivation(window);
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable)
        EnableWindow(owner, FALSE);
    SetWindowSubclass(window, ModalProc, kModalId, DWORD_PTR(disable ? owner : nullptr));
}

void ReleaseModalOwner(HWND window)
{
    if (window)
        SendMessageW(window, ReleaseOwnerMessage(), 0, 0);
}
