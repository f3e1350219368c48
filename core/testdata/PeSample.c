/* A small DLL for the image reader's tests: named exports and a few imports. */
#include <windows.h>

__declspec(dllexport) int OrvSampleAdd(int a, int b) { return a + b; }

__declspec(dllexport) DWORD OrvSampleTicks(void) { return GetTickCount() + (DWORD)GetCurrentProcessId(); }
