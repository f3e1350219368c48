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

// Why music could not be converted.
enum class MusicError {
    None,
    Unreadable,    // the file cannot be read, or is empty
    NotSound,      // no format we read starts the bytes
    WmaNotRead,    // Windows Media audio (an ASF file)
    NotVorbis,     // an Ogg file of another codec
    Damaged,       // a known format whose data cannot be decoded
    TooLong,       // decodes past the size bound
    MixedFormats,  // chained Ogg sections of different rates or channels
    NoCodec,       // no ACM codec of the system reads the WAV's format
    NoEncoder,     // no ACM "MPEG Layer-3" encoder
};

struct MusicDecode {
    MusicError error = MusicError::None;
    std::vector<std::uint8_t> wav;  // a whole WAV file when error is None
    [[nodiscard]] bool Ok() const { return error == MusicError::None; }
};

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
    // result; false (and why, when asked) when the source cannot be read or converted.
    virtual bool Convert(const WideText& source, const WideText& target, MusicError* why = nullptr);
    // The converted file's bytes without writing them, or why there are none. MP3 output
    // takes any WAV we read: it is made 16-bit PCM first.
    [[nodiscard]] virtual MusicDecode ConvertToMemory(const WideText& source);

private:
    std::string format_ = "PCM";
};

// A whole PCM WAV file from a music file's bytes (WAV files keep their sample size), or why not.
[[nodiscard]] MusicDecode DecodeMusicToPcmWav(std::span<const std::uint8_t> bytes);
// A plain 16-bit PCM WAV from any WAV we read: 8-, 24- and 32-bit PCM are rescaled (extensible
// PCM as the PCM it is), other formats go through the system's ACM codecs.
[[nodiscard]] MusicDecode ToPcm16Wav(std::span<const std::uint8_t> wav);
// MP3 bytes from a 16-bit PCM WAV through an ACM encoder, or nothing.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> EncodePcmWavToMp3(std::span<const std::uint8_t> wav);
#endif
