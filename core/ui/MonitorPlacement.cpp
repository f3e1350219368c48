/*
 * Finds the monitor a window belongs to, reads that monitor's rectangles, and moves a window so
 * its rectangle lies inside the monitor's full rectangle. PlaceRectInside does the arithmetic on
 * plain rectangles. KeepWindowOnMonitor reads the window and monitor, applies the result and
 * repaints.
 */
#include "MonitorPlacement.h"

#include <algorithm>

HMONITOR FindWindowMonitor(HWND window) { return MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST); }

bool GetMonitorBounds(HMONITOR monitor, RECT& bounds, RECT* work)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return false;
    bounds = info.rcMonitor;
    if (work)
        *work = info.rcWork;
    return true;
}

RECT PlaceRectInside(const RECT& window, const RECT& bounds, bool shrink)
{
    LONG width = window.right - window.left;
    LONG height = window.bottom - window.top;
    if (shrink) {
        width = std::min(width, bounds.right - bounds.left);
        height = std::min(height, bounds.bottom - bounds.top);
    }
    LONG left = window.left;
    LONG top = window.top;
    // The right edge is pulled in before the left edge is checked, so the left clamp wins. For
    // example, with bounds 0..1000, a 1200-wide window at 100 first gets left -200 and then 0,
    // ending at 0..1200.
    if (bounds.right < window.right)
        left = bounds.right - width;
    if (left < bounds.left)
        left = bounds.left;
    // The same order holds vertically: the bottom is pulled in first, then the top clamp wins for
    // a window taller than bounds.
    if (bounds.bottom < window.bottom)
        top = bounds.bottom - height;
    if (top < bounds.top)
        top = bounds.top;
    return {left, top, left + width, top + height};
}

bool KeepWindowOnMonitor(HWND window, bool shrink)
{
    RECT current{};
    RECT monitor{};
    if (!GetWindowRect(window, &current) || !GetMonitorBounds(FindWindowMonitor(window), monitor))
        return false;
    const RECT placed = PlaceRectInside(current, monitor, shrink);
    return MoveWindow(window, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                      TRUE) != FALSE;
}
