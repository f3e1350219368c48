/*
 * Decides whether a BSA entry is taken from its stored bytes as they are or from the reader's
 * normal extraction. An entry counts as packed when the archive's compression flag and the entry's
 * toggle bit differ. If its extension is in the signature table and its stored data already starts
 * with that signature, the stored data is returned, after any embedded name is cut off. Every
 * other case is passed to reader.Extract.
 */
#include "EntryExtraction.h"

#include "core/text/CodePage.h"
#include "gamedata/archive/ArchiveText.h"
#include "gamedata/archive/ExtractTarget.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

struct FileSignature {
    std::string_view extension;
    std::string_view bytes;
};

// The extensions are compared with the lower-cased extension of the entry name. The bytes are
// matched only at the start of the data, and only for entries marked packed.
constexpr FileSignature kSignatures[] = {
    {"nif", "Gamebryo File Fo"},
    {"dds", "DDS "},
    {"png", "\x89PNG\r\n\x1A\n"},
};

const FileSignature* SignatureOf(std::string_view name)
{
    const std::string extension = LowerArchiveText(ExtensionOfName(name));
    for (const FileSignature& s : kSignatures)
        if (s.extension == extension)
            return &s;
    return nullptr;
}

bool StartsWith(std::span<const std::uint8_t> data, std::string_view prefix)
{
    // Each char is cast to uint8_t before comparing, so a signature byte above 0x7F matches
    // whether char is signed or not. Data shorter than the prefix never matches.
    return data.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), data.begin(), [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

} // namespace

EntryBytes ExtractBsaEntryBytes(BsaReader& reader, std::int32_t fileNumber)
{
    const auto& files = reader.FileRecords();
    if (fileNumber < 1 || std::size_t(fileNumber) > files.size())
        return reader.Extract(fileNumber);  // reports the missing entry
    const BsaFileRecord& file = files[std::size_t(fileNumber - 1)];
    // This is an exclusive or. A compressed archive with an untoggled entry is packed, a
    // compressed archive with a toggled entry is not, and an uncompressed archive with a toggled
    // entry is packed.
    const bool packed = (reader.IsCompressedArchive() != 0) != ((file.size & kBsaToggleCompression) != 0);
    const FileSignature* signature = packed ? SignatureOf(file.name) : nullptr;
    if (signature) {
        EntryBytes stored = reader.ReadStored(fileNumber);
        if (!stored.Ok())
            return stored;
        std::size_t skip = 0;
        if (reader.Version() == 104 && (reader.GetArchiveFlags() & kBsaEmbeddedNames) && !stored.bytes.empty())
            skip = std::size_t(stored.bytes[0]) + 1;
        // A damaged length byte can point past the data. The size check keeps subspan in range,
        // and such an entry falls through to Extract.
        if (skip <= stored.bytes.size() && StartsWith(std::span(stored.bytes).subspan(skip), signature->bytes)) {
            stored.bytes.erase(stored.bytes.begin(), stored.bytes.begin() + std::ptrdiff_t(skip));
            return stored;
        }
    }
    return reader.Extract(fileNumber);
}
