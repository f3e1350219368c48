// The first MPEG audio frame of an MP3 file: what a decoder must be told before it starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct Mp3Frame {
    std::size_t offset = 0;        // of the frame header, after any ID3v2 tag
    int version = 1;               // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    std::uint32_t bitrate = 0;     // bits per second
    std::uint32_t sampleRate = 0;
    int channels = 0;
    std::uint32_t frameBytes = 0;  // without padding
    std::uint32_t samplesPerFrame = 0;
    bool infoFrame = false;        // a "Xing" or "Info" frame that carries no sound
};

// The first layer III frame whose header is valid and is followed by another valid header
// (or the end), so a stray sync word in a tag is not taken for music.
[[nodiscard]] std::optional<Mp3Frame> FindMp3Frame(std::span<const std::uint8_t> bytes);
