// A DDS header's claims against the file's size, before Direct3D reads the file: D3DX takes a
// level count as it stands and works through every level it names (0xFFFFFFFF of them kept the
// window from answering for most of a minute), and tells a file that ends early only as a
// failure without a reason.
#pragma once

#include "TextureViewState.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The levels a texture of these sides has, down to 1 x 1 (1 for sides of 0).
[[nodiscard]] std::uint32_t MostMipLevels(std::uint32_t width, std::uint32_t height, std::uint32_t depth = 1);

// The bytes of the first `levels` levels of one face or slice; none when the pixel format's
// size is not known here. Saturates rather than wraps for sides no file can hold.
[[nodiscard]] std::optional<std::uint64_t> DdsChainBytes(const DdsFacts& dds, std::uint32_t levels);
// The bytes of the first `levels` levels of every face of a cube map, or of every slice of a
// volume (whose slices halve with each level); of the one face of a plain texture.
[[nodiscard]] std::optional<std::uint64_t> DdsWholeBytes(const DdsFacts& dds, std::uint32_t levels);

enum class DdsFault {
    None,
    Empty,          // a file of no bytes at all
    EndsInHeader,   // a file whose bytes begin as a DDS's do and stop before its header does
    NoSide,         // a width or height of 0
    CutShort,       // the data ends inside the top level of the first face or slice
    TooDeep,        // a volume whose data does not hold the top level of every slice it claims
    TooManyLevels,  // more levels than a texture of its sides has, and not all of those held
};

struct DdsSizeCheck {
    DdsFault fault = DdsFault::None;
    // The levels to load: the header's, or, when it claims more than a texture of its sides
    // has and the data holds all of those, that many.
    std::uint32_t levels = 0;
    std::uint32_t mostLevels = 0;
    // The data ends before the last face, slice or level the header claims (known only for a
    // known pixel format). Left for D3DX to judge; its failure is then told as this.
    bool pixelsMissing = false;
    // Of a file that ends in its header: its bytes, and the header's (148 with the DX10 header).
    std::uint32_t fileBytes = 0, headerBytes = 0;
};

// dataBytes: the file's bytes after the 128-byte header.
[[nodiscard]] DdsSizeCheck CheckDdsSize(const DdsFacts& dds, std::uint64_t dataBytes);
// A whole file, from its first bytes (the header, when it is a DDS) and its size: an empty file,
// one that ends inside a DDS header, and a DDS header against the bytes after it.
[[nodiscard]] DdsSizeCheck CheckTextureFileSize(std::span<const std::uint8_t> head, std::uint64_t fileSize);
// Why a file the check refuses is not shown, in the language of the code page (UTF-8); empty
// when the check refuses nothing.
[[nodiscard]] std::string DdsRefusalText(const DdsSizeCheck& check, const DdsFacts& dds, std::uint32_t codePage);
// Why D3DX did not read a DDS file the check let through, or (creating) read it and made no
// texture of it: the pixels it lacks, else its pixel format, in the language of the code page.
[[nodiscard]] std::string DdsLoadFailureText(const DdsSizeCheck& check, const DdsFacts& dds, bool creating,
                                             std::uint32_t codePage);
