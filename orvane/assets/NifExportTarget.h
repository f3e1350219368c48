// Where an exported mesh's texture goes beside the mesh.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// mode 1: folder + "\" + the texture's file name; mode 0: folder + "\" + its path under
// "Textures\" (a leading "\" dropped, "data\" dropped from "data\textures\", "Textures\" put in
// front of a path outside it). Nothing for another mode or a name that would leave the folder.
[[nodiscard]] std::optional<std::string> NifTextureExportPath(std::string_view folder, std::string_view texture,
                                                              int mode);
