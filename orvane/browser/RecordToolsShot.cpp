// Screenshot helper (not shipped): Orvane's main window with the record-type filter window
// or the batch-edit window open over it. Arguments: scratch folder, code page, view:
// "filter" (type signatures), "filter-names" (Chinese names), "filter-english" (English
// names, the longest), "filter-custom" (the free-text mode) or "batch" (the weight window).
#include "orvane/shell/ShotStart.h"
#include "orvane/browser/BrowserSeams.h"
#include "orvane/browser/RecordDataTools.h"
#include "orvane/browser/TypeFilterWindow.h"

#include "core/native/ProcessSupport.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/Toolbar.h"
#include "core/ui/UiResources.h"
#include "core/ui/WindowCalls.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
        return 2;
    namespace fs = std::filesystem;
    const fs::path scratch = argv[1];
    const std::wstring codePage = argv[2];
    const std::wstring view = argv[3];
    if (!shot::StartOrvane(scratch,
                           shot::SettingsHead(codePage) +
                               "[Window]\r\nSite=10,10,1010,700\r\n[Filter]\r\nGeneral=ARMO|WEAP|BOOK|NPC_\r\n",
                           InstallBrowserSeams))
        return 1;
    // The main window's first activation (the plug-in lists) runs before a window goes over it.
    for (int i = 0; i < 5; ++i) {
        PumpPendingMessages();
        Sleep(20);
    }
    if (view == L"batch") {
        OnBatchEditWeight();
        return 0;
    }
    gTypeFilterDisplay = view == L"filter-names" ? 1 : view == L"filter-english" ? 3 : 0;
    OnCustomTypesMenu();
    if (view == L"filter-custom" && gTypeFilterWindow) {
        ToolbarSetStateBits(gTypeFilterToolbar, kTypeFilterCustomEdit, TBSTATE_CHECKED);
        OnTypeFilterToolbarClick(gTypeFilterWindow, gTypeFilterToolbar, kTypeFilterCustomEdit);
    }
    return RunMessageLoop();
}
