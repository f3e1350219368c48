// The pop-up menu that a right click in a test opens, answered with keys, within a bound.
#pragma once
#ifdef _WIN32
#include "core/testing/UiTestSupport.h"
#include "core/text/CodePage.h"
#include "core/text/WideText.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Watches the pop-up menus this thread shows: the items of each once it waits for input
// (a menu opened with TPM_NONOTIFY tells its owner nothing before), then the keys given (or none: the menu is closed). The keys alone
// choose: the menus take no mouse input, as the pointer is shared with the test programs
// beside this one and may stand anywhere, over the menu too.
//
// Show() opens the menu through the step given, again when the menu closed before it read
// every key: another program took the front, which closes a menu. It fails, never waits
// without end, when no menu or more than one opens, when the menu is still open after its
// keys, when the right click also asks a window for its context menu (the list was not told
// the click was handled: where the pointer stands on the caption, the window menu opens as a
// second pop-up), or when the step has not ended within kLimitMs.
class MenuWatcher {
public:
    // A menu opens and reads a few keys in well under a second, on a loaded or emulated
    // machine in a few; a step still running after this has hung.
    static constexpr DWORD kLimitMs = 60000;

    explicit MenuWatcher(std::vector<WORD> keys)
        : hook_(SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId())),
          filter_(SetWindowsHookExW(WH_MSGFILTER, Filter, nullptr, GetCurrentThreadId())), keys_(std::move(keys))
    {
        watcher_ = this;
    }
    ~MenuWatcher()
    {
        UnhookWindowsHookEx(filter_);
        UnhookWindowsHookEx(hook_);
        watcher_ = nullptr;
    }
    MenuWatcher(const MenuWatcher&) = delete;
    MenuWatcher& operator=(const MenuWatcher&) = delete;

    // Items of the last menu shown: captions, "-" for a separator.
    std::vector<std::string> items;
    int shown = 0;

    // True when one menu opened, took its keys and closed, and nothing else asked for a
    // pop-up; else the test has failed, saying why.
    template <class Step>
    bool Show(const Step& open)
    {
        start_ = GetTickCount();
        failure_.clear();
        const UINT_PTR watchdog = SetTimer(nullptr, 0, kLimitMs, OnLimit);
        bool done = false;
        for (int attempt = 0; attempt < 10 && !done && failure_.empty(); ++attempt) {
            if (attempt > 0 && owner_) {
                SetForegroundWindow(GetAncestor(owner_, GA_ROOT));
                PumpMessages();
            }
            shown = 0;
            menuWindow_ = nullptr;
            answered_ = false;
            interrupted_ = false;
            open();
            done = !interrupted_;
        }
        KillTimer(nullptr, watchdog);
        if (failure_.empty() && !done)
            failure_ = "the menu closed before it read its keys, ten times";
        if (failure_.empty() && shown != 1)
            failure_ = std::to_string(shown) + " menus opened, one expected";
        if (!failure_.empty())
            ADD_FAILURE() << failure_;
        return failure_.empty();
    }

    // A menu's items: captions, "-" for a separator.
    static std::vector<std::string> ItemsOf(HMENU menu)
    {
        std::vector<std::string> items;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[256]{};
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = 255;
            GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
            items.push_back((info.fType & MFT_SEPARATOR) ? "-" : WideToUtf8(WideText::FromWide(text)));
        }
        return items;
    }
    static std::string Joined(const std::vector<std::string>& items)
    {
        std::string s;
        for (const std::string& i : items)
            s += (s.empty() ? "" : "|") + i;
        return s;
    }

private:
    void Fail(std::string why)
    {
        if (failure_.empty())
            failure_ = std::move(why);
    }
    static void CALLBACK OnLimit(HWND, UINT, UINT_PTR, DWORD)
    {
        if (watcher_)
            watcher_->Stop();
    }
    // Ends what keeps the step running: the menu, or a control's own loop that holds the mouse.
    void Stop()
    {
        Fail("still running after " + std::to_string(kLimitMs / 1000) + " s, menu: " + Joined(items));
        EndMenu();
        ReleaseCapture();
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
    {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
        if (code == HC_ACTION && watcher_)
            watcher_->Saw(*m);
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    void Saw(const CWPSTRUCT& m)
    {
        if (m.message == WM_ENTERIDLE && m.wParam == MSGF_MENU) {
            owner_ = m.hwnd;
            if (HWND popup = reinterpret_cast<HWND>(m.lParam); popup != menuWindow_) {
                menuWindow_ = popup;
                ++shown;
                items = ItemsOf(reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)));
            }
            if (answered_) {
                // The keys are read before the menu next waits: it should have closed.
                Fail((shown > shownWhenAnswered_ ? "another menu opened after the one answered: "
                                                 : "the menu stayed open after its keys: ") +
                     Joined(items));
                EndMenu();
                return;
            }
            answered_ = true;
            shownWhenAnswered_ = shown;
            if (keys_.empty())
                EndMenu();
            for (WORD key : keys_) {
                PostMessageW(m.hwnd, WM_KEYDOWN, key, 1);
                PostMessageW(m.hwnd, WM_KEYUP, key, LPARAM(0xC0000001));
            }
        } else if (m.message == WM_EXITMENULOOP) {
            owner_ = m.hwnd;
            // Closed before it waited for the keys, or with a key left unpressed (the last
            // key's release is left by a menu that ends with that key): closed under them.
            // None of them is the window's.
            interrupted_ |= !answered_ && !keys_.empty();
            MSG left{};
            while (answered_ && PeekMessageW(&left, owner_, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE | PM_NOYIELD))
                interrupted_ |= left.message == WM_KEYDOWN;
        } else if (m.message == WM_CONTEXTMENU && !(GetWindowLongPtrW(m.hwnd, GWL_STYLE) & WS_CHILD)) {
            Fail("the right click also asked the window for its context menu, at " +
                 std::to_string(short(LOWORD(m.lParam))) + "," + std::to_string(short(HIWORD(m.lParam))));
        }
    }
    static LRESULT CALLBACK Filter(int code, WPARAM wp, LPARAM lp)
    {
        const auto* m = reinterpret_cast<const MSG*>(lp);
        if (code == MSGF_MENU && watcher_) {
            // A menu whose queue never empties never waits for the keys, nor lets the timer run.
            if (GetTickCount() - watcher_->start_ >= kLimitMs && watcher_->failure_.empty())
                watcher_->Stop();
            if ((m->message >= WM_MOUSEFIRST && m->message <= WM_MOUSELAST) ||
                (m->message >= WM_NCMOUSEMOVE && m->message <= WM_NCXBUTTONDBLCLK))
                return 1;  // the menu skips it
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static inline MenuWatcher* watcher_ = nullptr;
    HHOOK hook_;
    HHOOK filter_;
    std::vector<WORD> keys_;
    DWORD start_ = 0;
    bool answered_ = false;
    bool interrupted_ = false;
    int shownWhenAnswered_ = 0;
    HWND menuWindow_ = nullptr;
    HWND owner_ = nullptr;
    std::string failure_;
};

// A right click on a control at a point of its client area, as the mouse gives it: the
// button's press and release come through the queue (a list waits for the release before it
// tells of the click).
inline void RightClick(HWND control, POINT at)
{
    PostMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(control, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PumpMessages();
}

// A point on a list's row: a little inside its label.
inline POINT RowPoint(HWND list, int row)
{
    RECT r{};
    r.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    return {r.left + 4, (r.top + r.bottom) / 2};
}

} // namespace testing_support
#endif
