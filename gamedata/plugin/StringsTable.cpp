/*
 * Reads STRINGS tables into a vector of id and byte text, looks up ids by linear search, and
 * builds the names a plug-in's tables are looked for under. ParseStringsTable reads the count and
 * data size from an eight-byte header. It then reads eight-byte directory slots, each an id and an
 * offset, and takes each string from the data block up to its zero byte. It counts the entries
 * added and skipped.
 */
#include "StringsTable.h"

#include "PluginBytes.h"

#include "core/files/PathHelpers.h"

#include <algorithm>
#include <array>


StringsParse ParseStringsTable(std::span<const std::uint8_t> bytes, StringTable& table)
{
    StringsParse out;
    if (bytes.size() < 8) {
        out.status = StringsStatus::Truncated;
        return out;
    }
    out.stated = LoadU32(bytes.data());
    // The string data starts behind the whole stated directory, even when the file ends
    // before it: entries whose directory slot or string lies past the end are absent.
    const std::uint64_t dataStart = 8 + out.stated * 8;
    // Only directory slots that lie wholly inside the file are visited, so both reserve and the
    // loop are bounded by the file's size, not by the stated count.
    const std::uint64_t present = std::min<std::uint64_t>(out.stated, (bytes.size() - 8) / 8);
    std::uint64_t dataSize = LoadU32(bytes.data() + 4);
    // In data cut by the end of the file, a string that runs to the cut was cut too.
    bool dataCut = false;
    // When the directory runs past the end of the file there is no data at all. Every present
    // entry then has an offset of at least 0 = data.size() and is skipped, while the status stays
    // Truncated.
    if (dataStart > bytes.size()) {
        out.status = StringsStatus::Truncated;
        dataSize = 0;
    } else if (dataSize > bytes.size() - dataStart) {
        out.status = StringsStatus::Truncated;
        dataSize = bytes.size() - dataStart;
        dataCut = true;
    }
    auto data = dataSize > 0 ? bytes.subspan(std::size_t(dataStart), std::size_t(dataSize))
                             : std::span<const std::uint8_t>();
    table.reserve(table.size() + std::size_t(present));
    for (std::uint64_t i = 0; i < present; ++i) {
        const std::uint8_t* e = bytes.data() + 8 + i * 8;
        std::uint32_t offset = LoadU32(e + 4);
        if (offset >= data.size()) {
            ++out.skipped;
            continue;
        }
        auto from = data.begin() + std::ptrdiff_t(offset);
        auto end = std::find(from, data.end(), std::uint8_t(0));
        // Example: with only the six bytes "One\0Tw" left of a longer stated block, offset 0 gives
        // "One". Offset 4 finds no zero and is skipped here, and offset 8 was skipped above.
        if (end == data.end() && dataCut) {
            ++out.skipped;
            continue;
        }
        table.push_back({LoadU32(e), std::vector<std::uint8_t>(from, end)});
        ++out.added;
    }
    // Truncated outranks BadEntries, so a cut file reports Truncated even when it has skipped
    // entries.
    if (out.skipped > 0 && out.status == StringsStatus::Ok)
        out.status = StringsStatus::BadEntries;
    return out;
}

const std::vector<std::uint8_t>* FindString(const StringTable& table, std::uint32_t id)
{
    for (const StringEntry& e : table)
        if (e.id == id)
            return &e.text;
    return nullptr;
}

std::span<const std::string_view> SkyrimStringsSuffixes(std::uint32_t programCodePage)
{
    static constexpr std::array<std::string_view, 5> kChinese{
        "_chinese.STRINGS", "_taiwanese.STRINGS", "_cn.STRINGS", "_en.STRINGS", "_English.STRINGS"};
    static constexpr std::array<std::string_view, 3> kOther{"_cn.STRINGS", "_en.STRINGS", "_English.STRINGS"};
    if (programCodePage == 936)
        return kChinese;
    return kOther;
}

PluginPathParts SplitPluginPath(std::string_view path)
{
    return {ParentFolder(path), StripExtension(FileNameOfPath(path))};
}
