// The detail panel's data pages for one record: its resources (models, FaceGen meshes,
// music tracks, any path a field holds, each with where the game takes it from) and its
// fields as a coloured tree.
#pragma once
#ifdef _WIN32
#include "gamedata/plugin/PluginRecord.h"

#include <windows.h>

#include <cstdint>
#include <string>

// Fills the node-info tree and/or the resource list for the selected row of list.
void FillRecordDetailPanel(HWND list, bool buildNodeInfo, bool buildResources);
// Appends the resource rows of one record (pluginIndex: its cache in gPluginCaches); the
// rows show FormIDs in load-order form, the record's own as loadOrderFormId when given. A
// file found nowhere gets a row whose source is "Null".
void ListRecordResources(const PluginRecord& record, bool clearFirst, std::int32_t pluginIndex,
                         const std::string& loadOrderFormId = {});
// One row when the file is found (or, when it names a file, includeMissing), and one for its
// weight variant when that is found.
void AddResourceRow(std::string path, const std::string& label, const std::string& formIdText,
                    const std::string& editorId, bool includeMissing);
// The record's header, flags and fields; pumps the window's messages about every 20 ms, and
// stops when another build starts, the panel goes or the window closes.
void BuildNodeInfoTree(const PluginRecord& record);
// Any build still running stops at its next pump.
void StopNodeInfoBuild();
[[nodiscard]] bool NodeInfoBuildRunning();
#endif
