// Ogg Vorbis music decoded whole from memory into a 16-bit PCM WAV file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The WAV at the stream's rate and channel count; nothing when the bytes are not a
// decodable Ogg Vorbis stream.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> DecodeOggToWav(std::span<const std::uint8_t> bytes);
