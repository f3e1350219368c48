// A plug-in's header record and the labels of its top-level groups, read without its
// records: a few small reads at known offsets, however large the file.
#pragma once

#include "PluginHeader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct PluginOutline {
    PluginHeader header;  // fields 0-12
    std::vector<std::string> groupLabels;  // file order
};

// readAt(offset, into): fills into with the bytes at offset; false when it cannot. Nothing
// when the file is not a plug-in or its header record is cut short; the group walk stops at
// the first thing that is not a whole group.
[[nodiscard]] std::optional<PluginOutline> ReadPluginOutline(
    const std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>& readAt, std::uint64_t fileSize);
