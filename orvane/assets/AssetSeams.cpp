/*
 * Fills the asset browser's members of gSeams: the tool lookup, wrapped to return a found flag and
 * fill the path only when one is given, the record detail filler, then the resource and music
 * actions.
 */
#include "orvane/assets/AssetSeams.h"

#include "orvane/assets/MusicControls.h"
#include "orvane/assets/OutsideTools.h"
#include "orvane/assets/RecordDetail.h"
#include "orvane/assets/ResourceActions.h"
#include "orvane/shell/Seams.h"

void InstallAssetSeams()
{
    gSeams.FindExternalTool = [](std::string_view kind, WideText* path) {
        WideText found = FindExternalTool(kind);
        if (path)
            *path = found;
        return !found.IsEmptyStorage();
    };
    gSeams.FillRecordDetailPanel = FillRecordDetailPanel;
    InstallResourceActions();
    InstallMusicSeams();
}
