/*
 * Maps file extensions to list image numbers and formats a file record's offset, size and name
 * hash as the texts of the list's columns 1 to 3.
 */
#include "BrowserRows.h"

#include "core/text/WideText.h"
#include "gamedata/archive/ArchiveText.h"

#include <cstdint>
#include <cstdio>

namespace {

struct ExtensionImage {
    std::string_view extension;
    int image;
};

constexpr ExtensionImage kImages[] = {
    {"nif", 1}, {"dds", 2}, {"txt", 3}, {"log", 3}, {"ini", 4}, {"wav", 5}, {"xwm", 6}, {"fuz", 6},
    {"ogg", 6}, {"mp3", 6}, {"swf", 7}, {"psc", 8}, {"pex", 8}, {"jpg", 9}, {"png", 9}, {"gif", 9}, {"bmp", 9},
};

std::string Hex(std::uint32_t value)
{
    // Twelve characters hold the at most 8 hex digits of a 32-bit value and the terminator.
    char text[12];
    std::snprintf(text, sizeof text, "%X", unsigned(value));
    return text;
}

} // namespace

int FileIconForExtension(std::string_view extension)
{
    // Lower-casing first lets "NIF" match the lower-case table; any extension not in it gives
    // image 0.
    const std::string lower = LowerArchiveText(extension);
    for (const ExtensionImage& e : kImages)
        if (e.extension == lower)
            return e.image;
    return 0;
}

FileRowTexts FileRowTextsOf(const BsaFileRecord& file)
{
    std::uint8_t hash[8];
    // Splits the 64-bit hash low byte first, so 0x0123456789ABCDEF prints as EFCDAB8967452301.
    for (int i = 0; i < 8; ++i)
        hash[i] = std::uint8_t(file.nameHash >> (8 * i));
    return {Hex(file.offset), Hex(file.size), BytesToHexText(hash, "", 0)};
}
