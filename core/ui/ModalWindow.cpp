#include "ModalWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {

constexpr UINT_PTR kKeptFocusId = 0x4B46;  // "KF"
constexpr UINT_PTR kModalId = 0x4D4F;      // "MO"
constexpr UINT_PTR kOwnedAboveId = 0x4F41; // "OA"

bool CanTakeFocus(HWND window, HWND control)
{
    return control && IsWindow(control) && IsChild(window, control) && IsWindowVisible(control) &&
           IsWindowEnabled(control);
}

UINT KeysAfterClickMessage()
{
    static const UINT message = RegisterWindowMessageW(L"OrvKeysAfterClick");
    return message;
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
    } else if (msg == WM_ACTIVATE && LOWORD(wp) == WA_CLICKACTIVE && !HIWORD(wp)) {
        // The click goes on to where it landed, and a control there takes the keys; one on the
        // caption, a toolbar or the background takes none, and they go back where they were.
        PostMessageW(window, KeysAfterClickMessage(), 0, 0);
    } else if (msg == KeysAfterClickMessage()) {
        const HWND focus = GetFocus();
        if (GetActiveWindow() == window && (!focus || focus == window) && CanTakeFocus(window, HWND(kept)))
            SetFocus(HWND(kept));
        return 0;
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

UINT LiftOwnedMessage()
{
    static const UINT message = RegisterWindowMessageW(L"OrvLiftOwnedWindows");
    return message;
}

// The owners of this thread whose owned windows stay above them (each with whether a lift is
// posted and not yet done), and the hook that sees the keys move into one of them.
struct KeptOwner {
    HWND window;
    bool liftPosted;
};
thread_local std::vector<KeptOwner> tOwners;
thread_local HHOOK tFocusHook = nullptr;

KeptOwner* KeptOwnerOf(HWND window)
{
    const auto found =
        std::find_if(tOwners.begin(), tOwners.end(), [window](const KeptOwner& o) { return o.window == window; });
    return found == tOwners.end() ? nullptr : &*found;
}

struct OwnedWindows {
    HWND owner;
    std::vector<HWND> found;  // from the top down
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM lp)
{
    auto* owned = reinterpret_cast<OwnedWindows*>(lp);
    if (GetWindow(window, GW_OWNER) == owned->owner && IsWindowVisible(window) &&
        !(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST))
        owned->found.push_back(window);
    return TRUE;
}

// Each shown owned window goes just below the owner and then to the top, the lowest first so
// that they keep their order: wine takes a move to where its own list already has the window
// for no move at all, while the display may have raised the owner over it.
void LiftOwnedWindows(HWND owner)
{
    if (GetActiveWindow() != owner || IsIconic(owner))
        return;
    OwnedWindows owned{owner, {}};
    EnumThreadWindows(GetWindowThreadProcessId(owner, nullptr), CollectOwned, reinterpret_cast<LPARAM>(&owned));
    constexpr UINT kFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    for (auto window = owned.found.rbegin(); window != owned.found.rend(); ++window) {
        SetWindowPos(*window, owner, 0, 0, 0, 0, kFlags);
        SetWindowPos(*window, HWND_TOP, 0, 0, 0, 0, kFlags);
    }
}

LRESULT CALLBACK OwnedAboveProc(HWND window, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR)
{
    if (msg == LiftOwnedMessage()) {
        if (KeptOwner* owner = KeptOwnerOf(window))
            owner->liftPosted = false;
        LiftOwnedWindows(window);
        return 0;
    }
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(window, OwnedAboveProc, id);
        tOwners.erase(std::remove_if(tOwners.begin(), tOwners.end(),
                                     [window](const KeptOwner& o) { return o.window == window; }),
                      tOwners.end());
        if (tOwners.empty() && tFocusHook) {
            UnhookWindowsHookEx(tFocusHook);
            tFocusHook = nullptr;
        }
    }
    return DefSubclassProc(window, msg, wp, lp);
}

// Lifts after the move of the keys is done: the display raises the owner as they move.
LRESULT CALLBACK FocusMoveHook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_SETFOCUS && wp) {
        KeptOwner* owner = KeptOwnerOf(GetAncestor(reinterpret_cast<HWND>(wp), GA_ROOT));
        if (owner && !owner->liftPosted)
            owner->liftPosted = PostMessageW(owner->window, LiftOwnedMessage(), 0, 0) != FALSE;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

} // namespace

bool KeepFocusAcrossActivation(HWND window)
{
    return window && SetWindowSubclass(window, KeptFocusProc, kKeptFocusId, 0) != FALSE;
}

void GiveKeysBack(HWND window, HWND control)
{
    if (!window || !CanTakeFocus(window, control))
        return;
    const HWND focus = GetFocus();
    if (GetActiveWindow() == window && (!focus || focus == window))
        SetFocus(control);
    else if (GetActiveWindow() != window)
        SetWindowSubclass(window, KeptFocusProc, kKeptFocusId, DWORD_PTR(control));
}

bool KeepOwnedWindowsAbove(HWND owner)
{
    if (!owner || !SetWindowSubclass(owner, OwnedAboveProc, kOwnedAboveId, 0))
        return false;
    if (!KeptOwnerOf(owner))
        tOwners.push_back({owner, false});
    if (!tFocusHook)
        tFocusHook = SetWindowsHookExW(WH_CBT, FocusMoveHook, nullptr, GetCurrentThreadId());
    return tFocusHook != nullptr;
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
