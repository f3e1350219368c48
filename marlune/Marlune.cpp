// Marlune's entry: the command line's archive and entry go to the browser window.
#include "marlune/BsaBrowserWindow.h"

#include "core/ui/UiResources.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    InitUiResources();
    BsaBrowserOptions options;
    options.arguments = MarluneCommandLine();
    return RunBsaBrowser(std::move(options));
}
