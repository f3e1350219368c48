// Keeping a window on a screen: the monitor a window belongs to, that monitor's
// rectangles, and the move that brings a window back inside one of them. Marlune and
// Glimra place their restored windows with it.
#pragma once
#ifdef _WIN32
#include <windows.h>

// The monitor that holds the window, or the nearest one when the window lies off every
// screen (a stored position from a monitor that is gone).
[[nodiscard]] HMONITOR FindWindowMonitor(HWND window);
// The monitor's full rectangle and, when work is given, its work area (without the task
// bar). False when the system knows no such monitor.
bool GetMonitorBounds(HMONITOR monitor, RECT& bounds, RECT* work = nullptr);

// The window rectangle moved (and with shrink first cut to the size of bounds) so that it
// lies inside bounds; where it cannot, its left and top edges meet those of bounds.
[[nodiscard]] RECT PlaceRectInside(const RECT& window, const RECT& bounds, bool shrink);

// Moves the window inside the full rectangle of its monitor (the task bar may cover it);
// with shrink a window larger than the monitor is first cut to its size.
bool KeepWindowOnMonitor(HWND window, bool shrink);
#endif
