// Texture paths named inside a NIF mesh, found without parsing its blocks: every ".dds"
// in the bytes is taken as the end of a string whose 32-bit length sits in front of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct NifTexturePath {
    std::string path;       // as the mesh stores it (8-bit)
    std::size_t position;   // 1-based start of the path in the bytes
};

// Whether the bytes begin as a NIF file ("Gamebryo File Fo").
[[nodiscard]] bool LooksLikeNif(std::span<const std::uint8_t> bytes);

// For each ".dds" (any case) in the bytes: the nearest pair of zero bytes before it is taken
// as the high half of the string's little-endian length, so the length starts 2 bytes before
// the pair and the string 2 bytes after it. The string is kept when it ends in ".dds" (any
// case); duplicates are kept, in the order found. A dot without such a pair, a pair less
// than 2 bytes from the start or a length past the end gives nothing.
[[nodiscard]] std::vector<NifTexturePath> ListTexturePaths(std::span<const std::uint8_t> bytes);
