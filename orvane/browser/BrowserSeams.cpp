#include "orvane/browser/BrowserSeams.h"

#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/PluginScan.h"
#include "orvane/browser/RecordLists.h"

void InstallBrowserSeams()
{
    InstallLoadOrderSeams();
    InstallScanSeams();
    InstallRecordListSeams();
}
