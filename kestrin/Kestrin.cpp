// Kestrin.exe: the BA2 browser; everything but the entry point is in the kestrin library.
#include "kestrin/Ba2BrowserWindow.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunBa2Browser(); }
