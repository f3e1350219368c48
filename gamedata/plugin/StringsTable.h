// Localized STRINGS tables: parsing, lookup, and the names under which a plug-in's table
// is looked for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct StringEntry {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> text;  // without the terminating zero

    friend bool operator==(const StringEntry&, const StringEntry&) = default;
};

using StringTable = std::vector<StringEntry>;

enum class StringsStatus {
    Ok,
    Truncated,   // header, directory or string data shorter than stated; the entries present were read
    BadEntries,  // some directory entries pointed outside the string data and were skipped
};

struct StringsParse {
    StringsStatus status = StringsStatus::Ok;
    std::uint64_t stated = 0;  // the directory's count
    std::size_t added = 0;
    std::size_t skipped = 0;
};

// Appends the file's entries to table in directory order (the table is not emptied).
// The string data starts where the stated directory ends; only entries that the file
// really holds are read, so a bad count cannot grow the table beyond the file's own size,
// and a table cut inside its directory gives none. A string without a terminating zero
// runs to the end of the data, unless the file ends there before the stated data does.
StringsParse ParseStringsTable(std::span<const std::uint8_t> bytes, StringTable& table);

// The text of the first entry with that id.
[[nodiscard]] const std::vector<std::uint8_t>* FindString(const StringTable& table, std::uint32_t id);

// Suffixes of the loose Skyrim table, in the order tried (936 also tries the Chinese names).
[[nodiscard]] std::span<const std::string_view> SkyrimStringsSuffixes(std::uint32_t programCodePage);

// Candidate pieces of a plug-in path: its folder (without the trailing "\") and its name
// without the extension.
struct PluginPathParts {
    std::string folder;
    std::string base;
};
[[nodiscard]] PluginPathParts SplitPluginPath(std::string_view path);
