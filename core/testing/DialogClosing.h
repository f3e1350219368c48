// Real dialog boxes closed as a person closes them (real keys and clicks), with another
// program's window beside the window a test drives: who gets the front and the keys once they
// are gone. Typed keys and clicks reach whatever is in front, so the tests that use this run
// with no other test beside them (orv_test ... ALONE).
#pragma once
#ifdef _WIN32
#include "core/testing/ProcessHarness.h"
#include "core/testing/UiTestSupport.h"

#include <windows.h>
#include <dlgs.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// How a person closes a dialog box or a message box.
enum class Closing { Ok, Cancel, Escape, CloseBox };

inline const char* ClosingName(Closing way)
{
    switch (way) {
    case Closing::Ok: return "OK";
    case Closing::Cancel: return "Cancel";
    case Closing::Escape: return "Esc";
    case Closing::CloseBox: return "its close box";
    }
    return "?";
}

// The middle of the window's close box, found as the mouse finds it (the window's own answer
// to where a point lies); nullopt when the caption has none.
inline std::optional<POINT> CloseBoxPoint(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    auto isClose = [window](LONG x, LONG y) {
        return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE;
    };
    for (LONG y = r.top; y < r.bottom && y < r.top + 64; ++y)
        for (LONG x = r.right - 1; x >= r.left && x > r.right - 160; --x) {
            if (!isClose(x, y))
                continue;
            LONG left = x, bottom = y;
            while (left > r.left && isClose(left - 1, y))
                --left;
            while (bottom + 1 < r.bottom && isClose(x, bottom + 1))
                ++bottom;
            return POINT{(left + x) / 2, (y + bottom) / 2};
        }
    return std::nullopt;
}

// A point of the window's caption that a click reaches (no other window covers it); nullopt
// when there is none.
inline std::optional<POINT> CaptionPoint(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    for (LONG y = r.top; y < r.bottom && y < r.top + 64; ++y)
        for (LONG x = r.left + 8; x < r.right - 8; x += 8) {
            const POINT at{x, y};
            if (WindowFromPoint(at) == window && SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCAPTION)
                return at;
        }
    return std::nullopt;
}

// The pointer goes back where it was when this goes: tests after this one find it where they
// would have (a menu opens at the pointer, and the item under it is the one chosen first).
class PointerPutBack {
public:
    PointerPutBack() { GetCursorPos(&at_); }
    ~PointerPutBack() { SetCursorPos(at_.x, at_.y); }
    PointerPutBack(const PointerPutBack&) = delete;
    PointerPutBack& operator=(const PointerPutBack&) = delete;

private:
    POINT at_{};
};

// Lets the display catch up with this thread's windows. Wine shows them on an X display, which
// raises a window as it gets the keys and tells wine afterwards what that uncovered; wine then
// puts its own order of the windows right. A read of the screen waits for the display to have
// done what it was asked, and the messages run next take in what it told.
inline void SettleDisplay()
{
    for (int round = 0; round < 3; ++round) {
        HDC screen = GetDC(nullptr);
        GetPixel(screen, 0, 0);
        ReleaseDC(nullptr, screen);
        PumpMessages();
    }
}

// The middle of the control on the screen, when a click there reaches it (nothing covers it).
inline std::optional<POINT> SeenMiddle(HWND control)
{
    RECT r{};
    if (!control || !IsWindowVisible(control) || !GetWindowRect(control, &r))
        return std::nullopt;
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (WindowFromPoint(middle) != control)
        return std::nullopt;
    return middle;
}

// One dialog box closed the way given; OK on a file dialog first puts fileName (when given)
// into its name box, as a person types a name there.
struct DialogClose {
    DialogClose(Closing w, std::wstring name = {}) : way(w), fileName(std::move(name)) {}
    Closing way;
    std::wstring fileName;
};

// Closes the dialog boxes (#32770) this thread shows, in the order they come, each the way given,
// once it has run the messages that start it and is in front. One at a time.
class DialogCloser {
public:
    explicit DialogCloser(std::vector<DialogClose> closes)
    {
        current_ = this;
        closes_ = std::move(closes);
        hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~DialogCloser()
    {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    DialogCloser(const DialogCloser&) = delete;
    DialogCloser& operator=(const DialogCloser&) = delete;

    std::vector<std::wstring> shown;     // the captions of the boxes, in order
    std::vector<std::string> failures;   // what could not be done as a person does it

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
    {
        DialogCloser* self = current_;
        const auto window = reinterpret_cast<HWND>(wp);
        if (code == HCBT_ACTIVATE && self && !self->box_ && IsDialogBox(window) &&
            std::find(self->seen_.begin(), self->seen_.end(), window) == self->seen_.end()) {
            self->box_ = window;
            self->seen_.push_back(window);
            self->tries_ = 0;
            SetTimer(nullptr, 0, 0, Act);  // after the messages the box posted itself
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static bool IsDialogBox(HWND window)
    {
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        return lstrcmpW(className, L"#32770") == 0;
    }
    static void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD)
    {
        KillTimer(nullptr, timer);
        DialogCloser* self = current_;
        if (!self || !self->box_)
            return;
        HWND box = self->box_;
        if (!IsWindow(box)) {
            self->box_ = nullptr;
            return;
        }
        // Keys and clicks go to the box only while it is in front with the keys inside it and
        // nothing covers what is to be clicked; a person clicks it back when another window took
        // the front.
        const bool expected = self->next_ < self->closes_.size();
        const bool ready = GetForegroundWindow() == box && IsChild(box, GetFocus()) &&
                           (!expected || CanClose(box, self->closes_[self->next_]));
        if (!ready && self->tries_++ < 200) {
            if (GetForegroundWindow() != box)
                SetForegroundWindow(box);
            SetTimer(nullptr, 0, 25, Act);
            return;
        }
        wchar_t caption[256] = {};
        GetWindowTextW(box, caption, 256);
        self->shown.emplace_back(caption);
        self->box_ = nullptr;
        if (self->next_ >= self->closes_.size()) {
            self->failures.push_back("a box more than expected");
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        const DialogClose close = self->closes_[self->next_++];
        if (!ready)
            self->failures.push_back("the box never had the front and the keys");
        if (!Close(box, close)) {
            self->failures.push_back(std::string("could not close a box by ") + ClosingName(close.way));
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        }
        self->watched_ = box;
        self->watches_ = 0;
        SetTimer(nullptr, 0, 100, Watch);
    }
    // A box that stays open (a click that missed) is cancelled after a while, so that the test
    // goes on and tells it.
    static void CALLBACK Watch(HWND, UINT, UINT_PTR timer, DWORD)
    {
        KillTimer(nullptr, timer);
        DialogCloser* self = current_;
        if (!self || !IsWindow(self->watched_))
            return;
        if (++self->watches_ < 200) {
            SetTimer(nullptr, 0, 100, Watch);
            return;
        }
        self->failures.push_back("a box stayed open");
        PostMessageW(self->watched_, WM_COMMAND, IDCANCEL, 0);
    }
    static bool Close(HWND box, const DialogClose& close)
    {
        switch (close.way) {
        case Closing::Ok:
            if (!close.fileName.empty()) {
                HWND name = GetDlgItem(box, cmb13) ? GetDlgItem(box, cmb13) : GetDlgItem(box, edt1);
                if (!name || !SetWindowTextW(name, close.fileName.c_str()))
                    return false;
            }
            return ClickButton(GetDlgItem(box, IDOK));
        case Closing::Cancel: return ClickButton(GetDlgItem(box, IDCANCEL));
        case Closing::Escape: return TypeKeys({VK_ESCAPE});
        case Closing::CloseBox: {
            const auto at = CloseBoxPoint(box);
            return at && WindowFromPoint(*at) == box && ClickScreen(*at);
        }
        }
        return false;
    }
    // What the way clicks is seen, as far as this program's windows know (the display tells
    // them a moment after a window came up).
    static bool CanClose(HWND box, const DialogClose& close)
    {
        switch (close.way) {
        case Closing::Ok: return SeenMiddle(GetDlgItem(box, IDOK)).has_value();
        case Closing::Cancel: return SeenMiddle(GetDlgItem(box, IDCANCEL)).has_value();
        case Closing::Escape: return true;
        case Closing::CloseBox: {
            const auto at = CloseBoxPoint(box);
            return at && WindowFromPoint(*at) == box;
        }
        }
        return false;
    }
    static bool ClickButton(HWND button)
    {
        const auto at = SeenMiddle(button);
        return at && ClickScreen(*at);
    }

    static inline DialogCloser* current_ = nullptr;
    std::vector<DialogClose> closes_;
    std::size_t next_ = 0;
    std::vector<HWND> seen_;
    HWND box_ = nullptr;
    int tries_ = 0;
    HWND watched_ = nullptr;
    int watches_ = 0;
    HHOOK hook_ = nullptr;
};

// Another program's window beside the one a test drives (core/testing/OtherProgram.cpp): it
// takes the front as it starts, and its box takes the keys typed while it has the front.
class OtherProgramBeside {
public:
    // Started with its window at (x, y); false when it did not start or never showed.
    bool Start(const std::filesystem::path& exe, int x, int y)
    {
        const std::wstring windowClass = L"OrvOtherProgram" + std::to_wstring(GetCurrentProcessId());
        if (!process_.Start(exe, windowClass + L" " + std::to_wstring(x) + L" " + std::to_wstring(y)))
            return false;
        window_ = process_.WaitForWindow(windowClass.c_str());
        if (!window_)
            return false;
        PumpUntil([this] { return GetForegroundWindow() == window_; }, 5000);
        return true;
    }
    ~OtherProgramBeside()
    {
        if (window_)
            process_.CloseAndWait(window_);
    }
    HWND Window() const { return window_; }
    HWND Box() const { return GetDlgItem(window_, 1); }
    // What was typed into it since the last call.
    std::wstring TakeTyped() const
    {
        std::wstring typed = WindowText(Box());
        SendMessageW(Box(), WM_SETTEXT, 0, LPARAM(L""));
        return typed;
    }

private:
    RemoteProcess process_;
    HWND window_ = nullptr;
};

// What came of closing dialog boxes over a window: who has the front and the keys once they
// are gone, and whether a Down key typed then moved what the control that had the keys selects.
struct KeysAfterDialogs {
    bool hadTheKeys = false;  // before the boxes opened
    std::vector<std::wstring> boxes;
    std::vector<std::string> failures;
    HWND front = nullptr;
    HWND focus = nullptr;
    bool downMoved = false;
    std::wstring typedElsewhere;

    // What a person would not have seen as they should (boxes is how many were to show and be
    // closed), one line each; empty when all held.
    std::string Faults(HWND window, HWND control, HWND otherWindow, std::size_t expectedBoxes) const
    {
        std::string faults;
        auto add = [&faults](const std::string& line) { faults += line + "\n"; };
        if (!hadTheKeys)
            add("the control never had the keys before the boxes");
        if (boxes.size() != expectedBoxes)
            add(std::to_string(boxes.size()) + " box(es) shown and closed, not " + std::to_string(expectedBoxes));
        for (const std::string& f : failures)
            add(f);
        if (front != window)
            add(front == otherWindow ? "the front went to the other program" : "the front went elsewhere");
        if (focus != control)
            add(focus == window ? "the keys went to the window itself" : "the keys went elsewhere");
        if (!downMoved)
            add("Down moved nothing");
        if (!typedElsewhere.empty())
            add("the other program got keys");
        return faults;
    }
};

// Gives window the front and control in it the keys, as a click into the control gives them;
// false when another window kept them.
inline bool GiveTheKeys(HWND window, HWND control)
{
    auto hasTheKeys = [&] { return GetForegroundWindow() == window && GetFocus() == control; };
    for (int attempt = 0; attempt < 20; ++attempt) {
        SetForegroundWindow(window);
        SetFocus(control);
        if (PumpUntil(hasTheKeys, 500))
            return true;
    }
    return false;
}

// Gives control (in window) the front and the keys as a click into it gives them, runs open (a
// command that shows the boxes and returns once they are gone) closing the boxes as given, and
// then types Down. selection tells what the control selects (a row, a tree item).
inline KeysAfterDialogs CloseDialogsThenTypeDown(HWND window, HWND control, const std::function<void()>& open,
                                                 std::vector<DialogClose> closes,
                                                 const std::function<std::intptr_t()>& selection,
                                                 const OtherProgramBeside& other)
{
    KeysAfterDialogs result;
    auto hasTheKeys = [&] { return GetForegroundWindow() == window && GetFocus() == control; };
    result.hadTheKeys = GiveTheKeys(window, control);
    other.TakeTyped();
    {
        DialogCloser closer(std::move(closes));
        open();
        result.boxes = closer.shown;
        result.failures = closer.failures;
    }
    // The front comes back as the last box goes; a late activation is waited for.
    PumpUntil(hasTheKeys, 10000);
    result.front = GetForegroundWindow();
    result.focus = GetFocus();
    const std::intptr_t before = selection();
    if (TypeKeys({VK_DOWN}))
        result.downMoved =
            PumpUntil([&] { return selection() != before || !WindowText(other.Box()).empty(); }, 10000) &&
            selection() != before;
    result.typedElsewhere = other.TakeTyped();
    return result;
}


// What a control selects: a tree's selected item, a list's row with the keys.
inline std::intptr_t SelectionOf(HWND control)
{
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    if (lstrcmpiW(className, WC_TREEVIEWW) == 0)
        return std::intptr_t(TreeView_GetSelection(control));
    return std::intptr_t(ListView_GetNextItem(control, -1, LVNI_FOCUSED));
}

// A kind of dialog box that opens over a window, and how a test opens it.
struct DialogOpening {
    const char* name;
    HWND control;                   // what has the keys as it opens: a list or a tree
    std::vector<Closing> ways;      // the ways it has to be closed
    std::function<void()> prepare;  // what the control selects first, where Down can move it
    std::function<void()> open;     // returns once the boxes are gone
    bool reportAfterOk = false;     // OK leads to a message box, closed by its OK
    std::wstring okName = {};       // typed into a file dialog's name box before OK
};

inline const std::vector<Closing> kEveryClosing = {Closing::Ok, Closing::Cancel, Closing::Escape, Closing::CloseBox};
// A message box with an OK button alone.
inline const std::vector<Closing> kOkBoxClosings = {Closing::Ok, Closing::Escape, Closing::CloseBox};

// Each dialog closed each of its ways over window, then Down typed (CloseDialogsThenTypeDown):
// what went amiss, each case named; empty when all held.
inline std::string FaultsOfClosings(HWND window, const std::vector<DialogOpening>& openings,
                                    const OtherProgramBeside& other)
{
    const PointerPutBack pointer;
    std::string faults;
    for (const DialogOpening& d : openings)
        for (Closing way : d.ways) {
            if (d.prepare)
                d.prepare();
            std::vector<DialogClose> closes = {{way, way == Closing::Ok ? d.okName : std::wstring()}};
            if (way == Closing::Ok && d.reportAfterOk)
                closes.push_back({Closing::Ok});
            const KeysAfterDialogs result = CloseDialogsThenTypeDown(
                window, d.control, d.open, closes, [&d] { return SelectionOf(d.control); }, other);
            const std::string fault = result.Faults(window, d.control, other.Window(), closes.size());
            if (!fault.empty())
                faults += std::string(d.name) + " closed by " + ClosingName(way) + ":\n" + fault;
        }
    return faults;
}

} // namespace testing_support
#endif
