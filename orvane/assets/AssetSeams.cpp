#include "orvane/assets/AssetSeams.h"

#include "orvane/shell/Seams.h"

void InstallAssetSeams()
{
}
