/*
 * Checks PlaceRectInside against a table of cases on a 1000 by 800 screen. It then checks
 * KeepWindowOnMonitor on a real window moved past its monitor's edge and far off every screen.
 */
#include "MonitorPlacement.h"
#include "WindowCalls.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestHostWindow;

TEST(PlaceRectInside, MovesEdgesBackInsideAndShrinksOnlyWhenAsked)
{
    const RECT screen{0, 0, 1000, 800};
    struct Case {
        const char* what;
        RECT window;
        bool shrink;
        RECT want;
    };
    // Each case is traced through the placement code. For "far off every screen", the window is
    // 300 by 200, so left becomes 1000 - 300 = 700 and top becomes 800 - 200 = 600.
    const Case cases[] = {
        {"inside stays", {10, 20, 310, 220}, false, {10, 20, 310, 220}},
        {"past the right edge", {900, 20, 1200, 220}, false, {700, 20, 1000, 220}},
        {"past the bottom", {10, 700, 310, 900}, false, {10, 600, 310, 800}},
        {"left of and above", {-500, -40, -200, 160}, false, {0, 0, 300, 200}},
        {"wider than the screen, no shrink", {100, 0, 1300, 200}, false, {0, 0, 1200, 200}},
        {"wider than the screen, shrink", {100, 0, 1300, 900}, true, {0, 0, 1000, 800}},
        {"far off every screen", {30000, 30000, 30300, 30200}, false, {700, 600, 1000, 800}},
    };
    for (const Case& c : cases) {
        const RECT got = PlaceRectInside(c.window, screen, c.shrink);
        EXPECT_EQ(got.left, c.want.left) << c.what;
        EXPECT_EQ(got.top, c.want.top) << c.what;
        EXPECT_EQ(got.right, c.want.right) << c.what;
        EXPECT_EQ(got.bottom, c.want.bottom) << c.what;
    }
}

TEST(KeepWindowOnMonitor, PullsAWindowOffEveryScreenOntoTheNearestMonitor)
{
    TestHostWindow host;
    HWND w = host.Get();
    RECT monitor{};
    RECT work{};
    ASSERT_TRUE(GetMonitorBounds(FindWindowMonitor(w), monitor, &work));

    // To the right of the monitor: the right edges meet (the full rectangle, not the work area).
    MoveNativeWindow(w, monitor.right - 100, monitor.top + 10, 300, 200);
    // Shrink has no effect here because 300 by 200 fits the monitor; only the left edge moves, so
    // that the right edges meet.
    ASSERT_TRUE(KeepWindowOnMonitor(w, true));
    EXPECT_EQ(GetNativeWindowBounds(w), (WindowBounds{monitor.right - 300, monitor.top + 10, 300, 200}));

    // Far off every screen: no monitor holds it, the nearest takes it in.
    MoveNativeWindow(w, monitor.right + 20000, monitor.bottom + 20000, 300, 200);
    // MONITOR_DEFAULTTONEAREST yields a monitor even when none contains the window.
    ASSERT_NE(FindWindowMonitor(w), nullptr);
    ASSERT_TRUE(KeepWindowOnMonitor(w, true));
    // The expected bounds take the nearest monitor to be the one read at the start, with the
    // window's bottom-right corner at that monitor's corner.
    EXPECT_EQ(GetNativeWindowBounds(w), (WindowBounds{monitor.right - 300, monitor.bottom - 200, 300, 200}));

    MoveNativeWindow(w, -20000, -20000, 300, 200);
    // Without shrink, a window far up and to the left is clamped to the monitor's top-left corner
    // with its size unchanged.
    ASSERT_TRUE(KeepWindowOnMonitor(w, false));
    EXPECT_EQ(GetNativeWindowBounds(w), (WindowBounds{monitor.left, monitor.top, 300, 200}));
}

} // namespace
