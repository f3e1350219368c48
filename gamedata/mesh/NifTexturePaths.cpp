/*
 * Makes one forward pass over the mesh bytes, remembering the latest zero-byte pair, and at each
 * ".dds" reads the length stored just before that pair, with no parsing of NIF blocks.
 */
#include "NifTexturePaths.h"

#include <cstring>

namespace {

// Only 'A' to 'Z' gain 32; every other byte, including those above 127, is returned unchanged.
char Lower(std::uint8_t c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); }

bool EndsInDds(std::span<const std::uint8_t> s)
{
    return s.size() >= 4 && Lower(s[s.size() - 4]) == '.' && Lower(s[s.size() - 3]) == 'd' &&
           Lower(s[s.size() - 2]) == 'd' && Lower(s[s.size() - 1]) == 's';
}

} // namespace

bool LooksLikeNif(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 16 && std::memcmp(bytes.data(), "Gamebryo File Fo", 16) == 0;
}

std::vector<NifTexturePath> ListTexturePaths(std::span<const std::uint8_t> bytes)
{
    std::vector<NifTexturePath> out;
    const std::size_t n = bytes.size();
    // The start of the last zero pair that ends before the current position, kept while
    // walking forward so every dot finds its pair without searching back.
    bool havePair = false;
    std::size_t pair = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The pair was recorded at an earlier byte, so it ends before the dot; pair >= 2 keeps
        // lengthAt from wrapping below zero.
        if (bytes[i] == '.' && i + 4 <= n && EndsInDds(bytes.subspan(i, 4)) && havePair && pair >= 2) {
            const std::size_t lengthAt = pair - 2;
            const std::uint32_t length = std::uint32_t(bytes[lengthAt]) | std::uint32_t(bytes[lengthAt + 1]) << 8 |
                                         std::uint32_t(bytes[lengthAt + 2]) << 16 |
                                         std::uint32_t(bytes[lengthAt + 3]) << 24;
            const std::size_t start = pair + 2;
            // start is at most i, so n - start cannot underflow; with n = 100 and start = 30,
            // lengths up to 70 pass, and a huge length is dropped.
            if (length <= n - start) {
                std::span<const std::uint8_t> text = bytes.subspan(start, length);
                // The length need not end at this dot, so the text it gives is checked on its own.
                if (EndsInDds(text))
                    out.push_back({std::string(text.begin(), text.end()), start + 1});
            }
        }
        if (i >= 1 && bytes[i] == 0 && bytes[i - 1] == 0) {
            havePair = true;
            // In a run of zeros the later pair wins: length 32 stored as 20 00 00 00 at offset 21
            // records pairs at 22 then 23, so lengthAt is 21 and the string starts at 25.
            pair = i - 1;
        }
    }
    return out;
}
