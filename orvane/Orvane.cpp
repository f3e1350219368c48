// Orvane's entry: module initialisers, the start routine, then the message loop.
#include "core/native/ProcessSupport.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/UiResources.h"
#include "gamedata/game/CurrentGamePluginHost.h"
#include "orvane/assets/AssetSeams.h"
#include "orvane/browser/BrowserSeams.h"
#include "orvane/codegen/RecordActions.h"
#include "orvane/shell/MainWindow.h"
#include "orvane/shell/StartRoutine.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Initialisers run in this order before start-up; the asset seams go last, after the browser's
    // and the code generator's.
    InitProcessSupport();
    InitUiResources();
    InstallCurrentGamePluginHost();
    InstallBrowserSeams();
    InstallCodegenSeams();
    InstallAssetSeams();
    RunStartUp();
    // If start-up left no main window handle, the process ends with 1 and no message loop runs.
    if (!gMainWindowHandle)
        return 1;
    return RunMessageLoop();
}
