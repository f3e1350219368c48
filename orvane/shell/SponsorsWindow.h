// The sponsors window ("Thank sponsors and friends."): a picture, two links, a thank-you.
#pragma once
#ifdef _WIN32
#include "core/ui/ImageList.h"

#include <windows.h>

// Shows the window modally over owner.
void OpenSponsorsWindow(HWND owner);
// 10 forum page, 11 download page, 12 donation page; other ids do nothing.
void OpenSponsorLink(int commandId);
#endif
