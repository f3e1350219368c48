// The summary of a selected plug-in that the scan log shows: size, kind, author,
// description and masters, one under another.
#pragma once

#include "gamedata/plugin/PluginHeader.h"
#include "orvane/browser/LoadOrder.h"

#include <string>
#include <string_view>
#include <vector>

// sizeText: the file size as the system formats it ("1.50 KB"). A size of 0 gives the
// failure line in the UI language, naming the file (name, in the system code page) and why:
// found false when no folder holds it, else it could not be read as a plug-in.
[[nodiscard]] std::vector<LogPiece> ComposePluginSummary(std::int64_t size, std::string_view sizeText,
                                                         const PluginHeader& header, std::string_view name,
                                                         bool found);
