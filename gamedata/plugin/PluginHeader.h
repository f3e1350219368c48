// The TES4 header record of a plug-in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct PluginHeader {
    std::uint32_t dataSize = 0;
    std::uint32_t flags = 0;  // 0x1 master, 0x80 localized
    std::uint32_t formId = 0;
    std::uint32_t versionControl = 0;
    std::uint32_t extraWord = 0;  // offset 20 of 24-byte record headers; 0 with 20-byte ones
    std::vector<std::uint8_t> hedr;
    std::string author;
    std::string description;
    std::string masters;  // every master name followed by "\r\n"
    std::uint32_t spare1 = 0;
    std::vector<std::uint8_t> onam;
    std::uint32_t intv = 0;
    std::uint32_t incc = 0;
    std::uint32_t spare2 = 0;
    std::string typeLetters;  // "|"-joined letters of the record types present
    std::string recordTypes;  // "|"-joined labels of the file's groups

    friend bool operator==(const PluginHeader&, const PluginHeader&) = default;
};

inline constexpr std::uint32_t kHeaderMaster = 0x1;
inline constexpr std::uint32_t kHeaderLocalized = 0x80;

enum class HeaderStatus {
    Ok,
    NotPlugin,  // the file does not start with "TES4"
    Truncated,  // the header record or its data runs past the end of the file
};

// A header subrecord the reader does not know, or one whose signature starts with a 0 byte.
struct HeaderProblem {
    std::uint32_t signature = 0;
    std::uint32_t size = 0;  // the size field, or what "XXXX" announced
    bool empty = false;
};

struct HeaderParse {
    HeaderStatus status = HeaderStatus::NotPlugin;
    PluginHeader header;               // fields 0-12; fields 14 and 15 come from the group walk
    bool shortRecordHeaders = false;   // 20-byte record headers (the file's first "HEDR" at offset 20)
    std::vector<HeaderProblem> problems;
};

// Record headers (and group headers) are 20 bytes in such files, else 24.
[[nodiscard]] inline std::uint32_t RecordHeaderSize(bool shortRecordHeaders)
{
    return shortRecordHeaders ? 20 : 24;
}

[[nodiscard]] HeaderParse ParsePluginHeader(std::span<const std::uint8_t> file);
