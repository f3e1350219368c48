/*
 * Caches the WOW64 check once at start; read gWow64Host only after InitProcessSupport.
 */
#include "ProcessSupport.h"

#include "UiResources.h"

bool gWow64Host = false;

int InitProcessSupport()
{
    gWow64Host = IsWow64Host() != 0;
    return 0;
}
