// Glimra's entry: the start routine runs the window until it is closed.
#include "glimra/TextureViewWindow.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunTextureViewer(); }
