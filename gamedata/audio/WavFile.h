// WAV files in memory: the "RIFF" / "WAVEfmt " layout the music player accepts, and a writer
// of plain PCM WAV files for decoded music.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The "fmt " chunk's values; extra holds the bytes after the 18-byte WAVEFORMATEX head that
// ADPCM and extensible formats need to open (their cbSize, cut to what the chunk holds).
struct WavFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<std::uint8_t> extra;
};

enum class WavError {
    None,
    NotRiff,         // no "RIFF" or no "WAVEfmt " at byte 8
    RiffSizeWrong,   // RIFF size + 8 is not the whole length
    FormatTooShort,  // "fmt " under 16 bytes
    Truncated,       // a chunk or its size field runs past the end
    NoDataChunk,     // something other than "fact" or "data" after "fmt "
    EmptyFormat,     // zero channels, rate or block align
};

struct WavParse {
    WavError error = WavError::None;
    WavFormat format;
    std::size_t dataOffset = 0;  // of the "data" chunk's bytes
    std::size_t dataSize = 0;
    [[nodiscard]] bool Ok() const { return error == WavError::None; }
};

// "RIFF", size, "WAVEfmt ", the format, an optional "fact", then "data"; bytes after the data
// chunk are ignored. Every other layout is refused, "LIST" before "data" included.
[[nodiscard]] WavParse ParseWav(std::span<const std::uint8_t> bytes);

// Whether the samples are plain PCM: format tag 1, or the extensible format (0xFFFE) whose
// sub-format is PCM, which common tools write for 24-bit sound and for more than two channels.
[[nodiscard]] bool IsPcmFormat(const WavFormat& format);

// The 44 bytes before the samples of a PCM WAV file (16-byte "fmt ", no "fact"); dataSize
// must stay below 4 GiB - 36.
[[nodiscard]] std::vector<std::uint8_t> PcmWavHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                                     std::uint32_t dataSize);
// A whole PCM WAV file (16-byte "fmt ", no "fact") around the given samples.
[[nodiscard]] std::vector<std::uint8_t> MakePcmWav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                                   std::span<const std::uint8_t> samples);

// Bytes of one playback buffer: an eighteenth of a second, cut down to whole blocks and one
// block at least, so no buffer ends inside a sample frame or an ADPCM block.
[[nodiscard]] std::uint32_t MusicBufferSize(std::uint32_t averageBytesPerSecond, std::uint16_t blockAlign);
