#include "orvane/browser/BrowserSeams.h"

#include "orvane/browser/LoadOrderWindow.h"

void InstallBrowserSeams()
{
    InstallLoadOrderSeams();
}
