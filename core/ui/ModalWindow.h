// Windows that give the front and the keys back: a modal window hands the front to its owner
// when it goes, and a window that gets the front again gives the keys to the control that had
// them.
#pragma once
#ifdef _WIN32
#include <windows.h>

// The control of window that has the keys when window loses the front gets them again when
// the system gives the front back (the system gives them to the window itself, where typed
// keys go nowhere). A click that brings the window to the front puts the keys where it lands
// when a control there takes them, else (the caption, a toolbar) they go back as above.
// For a top-level window that holds controls; kept until the window is destroyed.
bool KeepFocusAcrossActivation(HWND window);
// Gives control the keys now when window is in front with the keys nowhere else (a control
// that had them was disabled meanwhile), else when window next gets the front. For a window
// kept as above.
void GiveKeysBack(HWND window, HWND control);

// The shown windows owned by owner stay above it while it has the front. Wine without a window
// manager raises a window above every other, those it owns included, each time the keys move
// into it; elsewhere the system keeps them above already. Kept until owner is destroyed.
bool KeepOwnedWindowsAbove(HWND owner);

// Disables owner while window is open and enables it again as window starts to go (before it
// is hidden), so that the system gives the front to owner and not to another program's window
// below; window keeps its focus as above. An owner that is disabled already is left so.
void MakeModalOver(HWND window, HWND owner);
// Enables the owner again now, while window stays (a modal loop that ended early).
void ReleaseModalOwner(HWND window);
#endif
