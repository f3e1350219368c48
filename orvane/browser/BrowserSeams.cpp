/*
 * Fills the record browser's entries in the seam table by running each browser module's install
 * routine and setting the custom-types menu action directly.
 */
#include "orvane/browser/BrowserSeams.h"

#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/PluginScan.h"
#include "orvane/browser/RecordLists.h"
#include "orvane/browser/RecordDataTools.h"
#include "orvane/browser/TypeFilterWindow.h"

void InstallBrowserSeams()
{
    InstallLoadOrderSeams();
    InstallScanSeams();
    InstallRecordListSeams();
    gPluginListActions.CustomTypes = OnCustomTypesMenu;
    SetRecordDataMenuCommands();
}
