// The record browser's members of the seam table; Orvane.exe installs them before start.
#pragma once
#ifdef _WIN32
void InstallBrowserSeams();
#endif
