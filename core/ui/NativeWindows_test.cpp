/*
 * Exercises the native-window helpers and the status area against real windows on the test thread:
 * top-level window classes and visibility, hover tracking, control styles taken from option
 * structs, move and monitor-fit arithmetic, focus, and ShowStatusText with its two slots, drawing,
 * width-dependent text choices and posting from another thread. Most tests create a
 * TestHostWindow, build controls on it and read the results back through Win32 queries such as
 * GWL_STYLE, GetClassNameW, GetPropW and the window text. Tests that set gStatusArea reset it to
 * nullptr before the StatusArea it points at goes out of scope.
 */
#include "NativeWindows.h"
#include "StatusArea.h"
#include "UiResources.h"
#include "UiState.h"
#include "WindowCalls.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

#include <string>

namespace {

using testing_support::PumpMessages;
using testing_support::TestHostWindow;

// Returns the window's class name, cut at 255 characters by GetClassNameW; a failed call leaves
// the zeroed buffer and gives an empty string.
std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// A second procedure, used only to show that a later window of an already registered class does
// not replace that class's procedure.
LRESULT CALLBACK OtherProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

TEST(CreateTopLevelWindow, GeneratedClassesDifferExplicitOnesAreReused)
{
    UniqueWindow a = CreateTopLevelWindow({.windowProc = HoverTrackingWindowProc});
    UniqueWindow b = CreateTopLevelWindow({.windowProc = HoverTrackingWindowProc});
    ASSERT_TRUE(a && b);
    // Without className each window gets a generated class that begins with CR then Window, so the
    // prefix check at position 0 passes and the two windows' classes differ.
    EXPECT_EQ(ClassOf(a.Get()).rfind(L"\rWindow", 0), 0u);
    EXPECT_NE(ClassOf(a.Get()), ClassOf(b.Get()));
    // hidden is false by default, so WS_VISIBLE is part of the default style.
    EXPECT_NE(GetWindowLongW(a.Get(), GWL_STYLE) & WS_VISIBLE, 0);

    auto options = TopLevelWindowOptions{.className = W(u"OrvTestShared"), .text = W(u"窗口"), .hidden = true,
                                         .windowProc = HoverTrackingWindowProc};
    UniqueWindow c = CreateTopLevelWindow(options);
    // OrvTestShared is already registered when c is created, so d reuses that class and
    // RegisterWindowClass keeps its first procedure; the check below finds HoverTrackingWindowProc
    // on d.
    options.windowProc = OtherProc;
    UniqueWindow d = CreateTopLevelWindow(options);
    ASSERT_TRUE(c && d);
    EXPECT_EQ(GetWindowLongPtrW(d.Get(), GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(HoverTrackingWindowProc));
    EXPECT_FALSE(IsNativeWindowVisible(d.Get()));
    // The title is passed as Unicode and read back unchanged.
    EXPECT_EQ(GetControlTextWide(d.Get()), W(u"窗口"));
}

TEST(HoverTracking, MovesArmLeavesDisarmAndDestroyClearsNamedProperties)
{
    TestHostWindow host;
    HWND w = host.Get();
    // A mouse move arms leave tracking and marks it with the value 1 in the kHoverTrackProperty
    // property; the TME_QUERY call then succeeds.
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(GetPropW(w, kHoverTrackProperty), reinterpret_cast<HANDLE>(1));
    DWORD flags = TME_QUERY;
    DWORD hoverTime = 0;
    EXPECT_TRUE(TrackMouse(w, flags, hoverTime));
    // WM_MOUSELEAVE removes the mark, so the next move arms tracking again.
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(GetPropW(w, kHoverTrackProperty), nullptr);
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(GetPropW(w, kHoverTrackProperty), reinterpret_cast<HANDLE>(1));

    SetPropW(w, L"OtherName", reinterpret_cast<HANDLE>(7));
    // Sending WM_DESTROY directly runs the procedure's cleanup without destroying the window, so
    // properties can still be queried afterwards: the hover mark and the unrelated property set
    // above are both gone.
    SendMessageW(w, WM_DESTROY, 0, 0);
    EXPECT_EQ(GetPropW(w, kHoverTrackProperty), nullptr);
    EXPECT_EQ(GetPropW(w, L"OtherName"), nullptr);
}

TEST(CreateControls, StylesFollowTheOptions)
{
    TestHostWindow host;
    auto style = [](HWND w) { return DWORD(GetWindowLongW(w, GWL_STYLE)); };

    // borderKind 5 gives WS_BORDER; every other option is absent, so linesAtRoot, buttons,
    // alwaysShowSelection, editLabels and trackSelect each add their style, an absent baseStyle
    // adds TVS_INFOTIP, and singleExpand, which needs exactly 1, adds nothing.
    HWND tree = CreateTreeView(host.Get(), 10201, {.borderKind = 5});
    EXPECT_EQ(ClassOf(tree), L"SysTreeView32");
    DWORD defaults = TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS | TVS_EDITLABELS | TVS_TRACKSELECT |
                     TVS_INFOTIP | WS_BORDER;
    EXPECT_EQ(style(tree) & defaults, defaults);
    EXPECT_EQ(style(tree) & TVS_SINGLEEXPAND, 0u);
    // A present baseStyle of 0 drops TVS_INFOTIP, linesAtRoot 0 and buttons 2 are neither absent
    // nor 1 so their styles stay off, and checkBoxMode -1 asks for TVS_CHECKBOXES.
    HWND bare = CreateTreeView(host.Get(), 3, {.baseStyle = 0, .checkBoxMode = -1, .linesAtRoot = 0, .buttons = 2});
    EXPECT_EQ(style(bare) & (TVS_LINESATROOT | TVS_HASBUTTONS | TVS_INFOTIP), 0u);
    EXPECT_NE(style(bare) & TVS_CHECKBOXES, 0u);

    // With all defaults the list is in report view, its extended style includes check boxes and
    // full-row select, and it gets gDefaultControlFont.
    HWND list = CreateListView(host.Get(), 10301);
    EXPECT_EQ(style(list) & LVS_TYPEMASK, DWORD(LVS_REPORT));
    auto listEx = DWORD(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(listEx & (LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT), DWORD(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT));
    EXPECT_EQ(SendMessageW(list, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(gDefaultControlFont));

    // horizontalAlign 1 maps to BS_LEFT and multiLine to BS_MULTILINE; BS_NOTIFY and WS_TABSTOP
    // are present although no option asked for them.
    HWND check = CreateButton(host.Get(), 10501, {.caption = W(u"选项 Option"), .baseStyle = BS_AUTOCHECKBOX,
                                                  .horizontalAlign = 1, .multiLine = true});
    EXPECT_EQ(style(check) & (BS_LEFT | BS_MULTILINE | BS_NOTIFY | WS_TABSTOP),
              DWORD(BS_LEFT | BS_MULTILINE | BS_NOTIFY | WS_TABSTOP));
    ButtonSetCheck(check, BST_CHECKED);
    EXPECT_EQ(ButtonGetCheck(check), BST_CHECKED);
    EXPECT_EQ(GetControlTextWide(check), W(u"选项 Option"));

    // hidden and noTabStop remove WS_VISIBLE and WS_TABSTOP; the 8-bit text helpers round-trip
    // plain ASCII.
    HWND edit = CreateEditBox(host.Get(), 5, {.text = W(u"编辑"), .hidden = true, .noTabStop = true});
    EXPECT_EQ(style(edit) & (WS_VISIBLE | WS_TABSTOP), 0u);
    EXPECT_TRUE(SetControlTextAnsi(edit, "abc"));
    EXPECT_EQ(GetControlTextAnsi(edit), "abc");
}

TEST(WindowCalls, MoveBoundsAndMonitorFit)
{
    TestHostWindow host;
    HWND w = host.Get();
    EXPECT_TRUE(MoveNativeWindow(w, 30, 40, 300, 200));
    EXPECT_EQ(GetNativeWindowBounds(w), (WindowBounds{30, 40, 300, 200}));
    // Each nullopt keeps that part of the current bounds, so only y changes, from 40 to 60.
    EXPECT_TRUE(MoveNativeWindow(w, std::nullopt, 60, std::nullopt, std::nullopt));
    EXPECT_EQ(GetNativeWindowBounds(w), (WindowBounds{30, 60, 300, 200}));
    EXPECT_EQ(GetWindowHeight(w), 200);

    MonitorRects m = GetMonitorRects(MonitorOfWindow(w));
    ASSERT_TRUE(m.ok);
    const RECT& work = m.work;
    // The window sticks out 200 pixels right and 150 down; fitting moves it left and up by exactly
    // those amounts so its right and bottom edges meet the work area, keeping its size.
    MoveNativeWindow(w, work.right - 100, work.bottom - 50, 300, 200);
    EXPECT_TRUE(FitWindowToMonitor(w, false));
    EXPECT_EQ(GetNativeWindowBounds(w), (WindowBounds{work.right - 300, work.bottom - 200, 300, 200}));

    // Larger than the work area (as far as the system lets a window grow).
    MoveNativeWindow(w, 100, 100, work.right - work.left + 200, work.bottom - work.top + 100);
    // The system may cap the size, so the test reads back the size it actually got and only
    // requires it to be wider than the work area.
    WindowBounds big = GetNativeWindowBounds(w);
    ASSERT_GT(big.width, work.right - work.left);
    // With false, an oversized window is pinned to the work area's top-left corner and keeps its
    // size; with true it is also shrunk, here to the work-area width.
    EXPECT_TRUE(FitWindowToMonitor(w, false));
    EXPECT_EQ(GetNativeWindowBounds(w), (WindowBounds{work.left, work.top, big.width, big.height}));
    EXPECT_TRUE(FitWindowToMonitor(w, true));
    EXPECT_EQ(GetNativeWindowBounds(w).width, work.right - work.left);
    EXPECT_TRUE(SetClipStyles(w, false, true) == false);
    EXPECT_TRUE(SetClipStyles(w, true, true));
    // 0xF0F0 with the bits of 0x0FF0 cleared leaves 0xF000; the word helpers split 0x12345678 into
    // 0x1234 and 0x5678.
    EXPECT_EQ(ClearBits(0xF0F0, 0x0FF0), 0xF000u);
    EXPECT_EQ(HighWord(0x12345678), 0x1234u);
    EXPECT_EQ(LowWord(0x12345678), 0x5678u);
}

TEST(WindowCalls, FocusMovesBetweenControlsOfAShownWindow)
{
    UniqueWindow shown = CreateTopLevelWindow({.text = W(u"焦点 Focus"), .windowProc = HoverTrackingWindowProc});
    HWND first = CreateEditBox(shown.Get(), 1);
    HWND second = CreateEditBox(shown.Get(), 2, {.y = 30});
    // The window is shown and brought to the front before focus is moved, and GetFocus confirms
    // each move.
    BringWindowToFront(shown.Get());
    EXPECT_TRUE(ForceFocus(first));
    EXPECT_EQ(GetFocus(), first);
    EXPECT_TRUE(ForceFocus(second));
    EXPECT_EQ(GetFocus(), second);
    EXPECT_FALSE(ForceFocus(second));  // it had the focus already
}

TEST(ShowStatusText, RightTextIsRightAlignedAndShutdownShowsNothing)
{
    TestHostWindow host;
    StatusArea area;
    ASSERT_TRUE(area.Create(host.Get(), 900, 0, 0, 400, 24));
    gStatusArea = &area;
    // The last argument picks the slot: false writes the text Text(false) returns, the
    // right-aligned one, and true the left one; on the window's own thread both calls return 0.
    EXPECT_EQ(ShowStatusText(W(u"扫描中 Scanning"), 0x8000, false), 0);
    EXPECT_EQ(ShowStatusText(W(u"左"), 0x80FF, true), 0);
    EXPECT_EQ(area.Text(false), W(u"扫描中 Scanning"));
    EXPECT_EQ(area.Colour(false), COLORREF(0x8000));
    EXPECT_EQ(area.Text(true), W(u"左"));
    // The right text's left edge lies past the middle of the 400-pixel area and before its right
    // end less 4, so it sits against the right side.
    int left = area.RightTextLeft();
    EXPECT_GT(left, 200);
    EXPECT_LT(left, 400 - 4);

    // The window text is what the area shows, so screen readers and other programs see it.
    wchar_t buffer[64]{};
    // The window text is the left text, a tab, then the right text: 1 + 1 + 12 = 14 characters.
    EXPECT_EQ(SendMessageW(area.Handle(), WM_GETTEXTLENGTH, 0, 0), 14);
    EXPECT_EQ(GetWindowTextW(area.Handle(), buffer, 64), 14);
    EXPECT_EQ(std::wstring(buffer), L"\u5de6\t\u626b\u63cf\u4e2d Scanning");
    // A 3-unit buffer takes two characters and the terminator, and WM_GETTEXT returns 2.
    EXPECT_EQ(SendMessageW(area.Handle(), WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_EQ(std::wstring(buffer), L"\u5de6\t");

    // While gShuttingDown is set, ShowStatusText returns 1 and the shown text stays as it was.
    gShuttingDown = true;
    EXPECT_EQ(ShowStatusText(W(u"late"), 0, false), 1);
    gShuttingDown = false;
    EXPECT_EQ(area.Text(false), W(u"扫描中 Scanning"));
    gStatusArea = nullptr;
    PumpMessages();
}

// A left text too long for the room before the right one is cut short there, not drawn over it.
TEST(StatusArea, ALongLeftTextStopsBeforeTheRightText)
{
    TestHostWindow host;
    StatusArea area;
    ASSERT_TRUE(area.Create(host.Get(), 900, 0, 0, 240, 24));
    // A stock font fixes the font the text widths, and so the right text's position, are measured
    // with.
    SendMessageW(area.Handle(), WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
    // SetText(true, ...) fills the left slot and SetText(false, ...) the right one, in different
    // colours so the picture checks can tell them apart.
    area.SetText(true, W(u"Failed to save! Not saved: C:\\a rather long folder\\orv.txt : the file is read-only."),
                 kRed);
    area.SetText(false, W(u"2.1 - 2016/7/21"), kBlue);
    const int right = area.RightTextLeft();
    // The right text must start past 60 pixels so the red sample from 4 to 60 cannot overlap it.
    ASSERT_GT(right, 60);
    const testing_support::ClientPicture picture(area.Handle());
    EXPECT_TRUE(picture.Holds({4, 0, 60, 24}, kRed)) << "the left text is drawn";
    EXPECT_TRUE(picture.Holds({right, 0, 240, 24}, kBlue)) << "the right text is drawn";
    // From 4 pixels before the right text onward no red is found, so the left text ends at least
    // that gap before it.
    EXPECT_FALSE(picture.Holds({right - 4, 0, 240, 24}, kRed)) << "the left text stops before it";
    // With the right text empty, red reaches into the band the right text used, up to 4 pixels
    // from the 240-pixel right edge.
    area.SetText(false, W(u""), 0);
    const testing_support::ClientPicture alone(area.Handle());
    EXPECT_TRUE(alone.Holds({right, 0, 236, 24}, kRed)) << "alone, the left text has the whole width";
}

TEST(StatusArea, RightSlotShowsTheLongestChoiceThatFitsAtEachWidth)
{
    TestHostWindow host;
    StatusArea area;
    ASSERT_TRUE(area.Create(host.Get(), 900, 0, 0, 1000, 24));
    // Choices run from longest to shortest; at each width the area shows the first that fits, and
    // the last when none does, as at 4 pixels.
    const std::vector<WideText> choices = {W(u"a long text with every figure in it, much too long for a small area"),
                                           W(u"a shorter text"), W(u"short")};
    area.SetRightTextChoices(choices, 0x80FF);
    const struct {
        int width;
        const char16_t* shown;
    } widths[] = {{1000, u"a long text with every figure in it, much too long for a small area"},
                  {200, u"a shorter text"},
                  {4, u"short"}};  // none fits: the last
    for (const auto& w : widths) {
        // The choice follows the window's width after MoveWindow, and the window text follows the
        // choice.
        MoveWindow(area.Handle(), 0, 0, w.width, 24, FALSE);
        EXPECT_EQ(area.Text(false), W(w.shown)) << w.width;
        wchar_t buffer[128]{};
        GetWindowTextW(area.Handle(), buffer, 128);
        EXPECT_EQ(std::u16string(buffer, buffer + wcslen(buffer)), w.shown) << w.width;
        // At 4 pixels nothing fits, so the right text's position is not checked there.
        if (w.width > 4) {
            EXPECT_GE(area.RightTextLeft(), 4) << w.width;
        }
    }
    area.SetText(false, W(u"plain"), 0);  // a plain text has no shorter forms
    EXPECT_EQ(area.Text(false), W(u"plain"));
}

TEST(ShowStatusText, AnotherThreadNeverWaitsForTheWindowsThread)
{
    TestHostWindow host;
    StatusArea area;
    ASSERT_TRUE(area.Create(host.Get(), 900, 0, 0, 400, 24));
    gStatusArea = &area;
    // This thread waits for the worker without pumping: a worker that sent its texts would
    // never finish.
    std::thread worker([] {
        // Even i goes to the left slot and odd i to the right, and each call returns 0 while the
        // host thread is blocked in join.
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(ShowStatusText(WideText::FromWide(L"worker " + std::to_wstring(i)), COLORREF(0x80 + i), i % 2 == 0), 0);
    });
    worker.join();
    // Nothing has reached the area yet: the texts wait in the host thread's queue until it pumps.
    EXPECT_EQ(WideLength(area.Text(false)), 0);
    PumpMessages();
    // Only the latest text of each slot is shown.
    EXPECT_EQ(area.Text(false), W(u"worker 99"));
    // The right slot got the odd values, last 99, with colour 0x80 + 99; the left slot got the
    // even ones, last 98.
    EXPECT_EQ(area.Colour(false), COLORREF(0x80 + 99));
    EXPECT_EQ(area.Text(true), W(u"worker 98"));
    gStatusArea = nullptr;
}

} // namespace
