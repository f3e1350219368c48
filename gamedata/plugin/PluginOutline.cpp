/*
 * Reads a plug-in's header record and its top-level group labels through a caller's positioned
 * reader. The header is read in at most two reads: a head probe, then the head plus data for
 * ParsePluginHeader. After that, each group's head is read and the walk jumps over the group by
 * its size.
 */
#include "PluginOutline.h"

#include "gamedata/archive/LittleEndian.h"

#include <cstring>

std::optional<PluginOutline> ReadPluginOutline(
    const std::function<bool(std::uint64_t, std::span<std::uint8_t>)>& readAt, std::uint64_t fileSize)
{
    std::uint8_t first[24]{};
    // Needs 20 bytes at least. It reads 24 when the file has them, else 20, and gives nothing
    // unless the first four bytes are "TES4".
    if (fileSize < 20 || !readAt(0, std::span(first, fileSize < 24 ? 20 : 24)) || std::memcmp(first, "TES4", 4) != 0)
        return std::nullopt;
    // The header record as the header parser sees it: its 24-byte head (20 in the oldest
    // games) and its data; the parser decides which.
    const std::uint64_t dataSize = LoadU32(first + 4);
    // Counted with a 24-byte head and clamped to the file, so a data size past the end yields a
    // short buffer that the parser rejects. For example, dataSize 100 in a 60-byte file gives 60
    // bytes.
    const std::uint64_t headerBytes = std::min<std::uint64_t>(fileSize, 24 + dataSize);
    std::vector<std::uint8_t> head(headerBytes);
    if (!readAt(0, head))
        return std::nullopt;
    HeaderParse parse = ParsePluginHeader(head);
    if (parse.status != HeaderStatus::Ok)
        return std::nullopt;
    PluginOutline outline;
    outline.header = std::move(parse.header);
    const std::uint64_t recordHead = RecordHeaderSize(parse.shortRecordHeaders);
    // The first group follows the header record: with 24-byte heads and dataSize 100, the walk
    // starts at offset 124.
    std::uint64_t pos = recordHead + dataSize;
    std::uint8_t group[24]{};
    while (pos + recordHead <= fileSize && readAt(pos, std::span(group, std::size_t(recordHead)))) {
        const std::uint64_t size = LoadU32(group + 4);
        // A group's size includes its own head, so a size below the head width cannot be a group.
        // The walk ends here and keeps the labels already found.
        if (std::memcmp(group, "GRUP", 4) != 0 || size < recordHead || pos + size > fileSize)
            break;
        // The label is bytes 8 to 11 of the group head, kept as four raw characters.
        outline.groupLabels.emplace_back(reinterpret_cast<const char*>(group + 8), 4);
        pos += size;
    }
    return outline;
}
