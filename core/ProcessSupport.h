// Process support module: whether the program runs as a 32-bit process on 64-bit Windows.
#pragma once
#ifdef _WIN32

extern bool gWow64Host;

int InitProcessSupport();
#endif
