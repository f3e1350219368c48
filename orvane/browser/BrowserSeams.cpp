#include "orvane/browser/BrowserSeams.h"

#include "orvane/browser/LoadOrderWindow.h"
#include "orvane/browser/PluginScan.h"

void InstallBrowserSeams()
{
    InstallLoadOrderSeams();
    InstallScanSeams();
}
