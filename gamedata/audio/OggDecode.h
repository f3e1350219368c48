// Ogg Vorbis music decoded whole from memory into a 16-bit PCM WAV file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

enum class OggError {
    None,
    NotVorbis,     // no Ogg Vorbis stream starts the bytes
    Damaged,       // the headers or the audio packets cannot be decoded
    TooLong,       // more decoded samples than the limit (or than memory holds)
    MixedFormats,  // chained sections with another rate or channel count
};

struct OggDecoded {
    OggError error = OggError::None;
    std::vector<std::uint8_t> wav;  // the whole WAV file when error is None
    [[nodiscard]] bool Ok() const { return error == OggError::None; }
};

// What a music file may decode to at most: 1 GiB of 16-bit samples (well over an hour of
// 48 kHz stereo); a stream that would pass it is refused rather than grown without end.
inline constexpr std::uint64_t kMaxOggSampleBytes = std::uint64_t(1) << 30;

// The WAV at the stream's rate and channel count. Audio after a gap is kept (the decoder
// skips what it cannot read and goes on); a stream cut short gives the part that is there.
[[nodiscard]] OggDecoded DecodeOggToWav(std::span<const std::uint8_t> bytes,
                                        std::uint64_t maxSampleBytes = kMaxOggSampleBytes);
