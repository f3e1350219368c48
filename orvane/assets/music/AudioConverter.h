// Our audio conversion layer: turns music files into PCM WAV files (and PCM WAV into MP3
// where the system has an MP3 encoder), with a current output format chosen by name.
//   WAV   PCM as it is; ADPCM and other WAV formats through the system's ACM codecs
//   MP3   ACM's "MPEG Layer-3" decoder, 16-bit at the file's rate and channels
//   OGG   libvorbis (vorbisfile), from memory, bounded in size
// WMA and APE are not read. MP3 output needs an ACM "MPEG Layer-3" encoder; wine's
// codec only decodes.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class AudioConverter {
public:
    AudioConverter();
    virtual ~AudioConverter() = default;

    [[nodiscard]] virtual std::string OutputFormat() const { return format_; }
    // False (and the format unchanged) when no codec offers the name.
    virtual bool SelectOutputFormat(std::string_view name);
    // "PCM" first, then every format tag the installed ACM codecs name.
    [[nodiscard]] virtual std::vector<std::string> OutputFormats() const;
    // Converts the source file into the target file, which is replaced only by a good
    // result; false when the source cannot be read or converted.
    virtual bool Convert(const WideText& source, const WideText& target);
    // The converted file's bytes without writing them, or nothing.
    [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> ConvertToMemory(const WideText& source);

private:
    std::string format_ = "PCM";
};

// A whole PCM WAV file from a music file's bytes, or nothing.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> DecodeMusicToPcmWav(std::span<const std::uint8_t> bytes);
// MP3 bytes from a PCM WAV through an ACM encoder, or nothing.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> EncodePcmWavToMp3(std::span<const std::uint8_t> wav);
#endif
