// The NIF viewer's texture folders: Orvane adds its temporary work folders so textures it
// extracts there are found when a mesh is opened in the viewer.
#pragma once

#include <string>
#include <vector>

// For every sub-key of HKEY_CURRENT_USER "Software\NifTools", appends each folder missing
// from its "Render Settings" value "Texture Folders" (REG_MULTI_SZ only; case ignored) and
// writes the value back when something was added.
void AddNifViewerTextureFolders(const std::vector<std::string>& folders);
