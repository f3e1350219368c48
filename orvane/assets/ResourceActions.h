// What the user does with a record's resources: the resource list's, the texture tree's and
// the node-info tree's clicks and menus, opening files in outside programs or Explorer, and
// exporting (converted) copies.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <string>
#include <string_view>

// Resource list events.
void OnResourceListSelectionChanged();
void OnResourceListHeaderClick(int column);
void OnResourceListRightClick();
// Texture tree events.
void OnResourceTreeDoubleClick();
void OnResourceTreeRightClick();
// action 1 opens the selected texture, 2 exports it as format; the file used, or empty.
std::string OpenTreeResource(int action, std::string_view format = {});
// Node-info tree events.
void OnNodeInfoTreeDoubleClick();
void OnNodeInfoTreeRightClick();
void OpenNodeInfoFile();
void OpenNodeInfoFolder();

// Opens an existing file by its kind (lower-case extension): a viewer, the music player or
// Explorer; select: Explorer with the file selected.
void OpenFileByKind(const std::string& file, const std::string& kind, bool select);
// The record menu's "Try to Open...".
void TryOpenRecordResource();
// The resource list's "Open File" and "Open Directory".
void OpenResourceFile();
void OpenResourceFolder();
// Exports the file a resource row names: format empty (unchanged), "wav", "xwm" or an image
// format; nifMode -1 the mesh alone, 0 with its textures under their paths, 1 beside it.
void ExportResourceFile(const std::string& path, const std::string& format, int nifMode);

// The asset part of the main window's procedure and the menu commands.
void InstallResourceActions();
#endif
