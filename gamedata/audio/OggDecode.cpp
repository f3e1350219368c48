#include "OggDecode.h"

#include "WavFile.h"

#include <climits>
#include <cstdlib>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include "stb_vorbis.c"

std::optional<std::vector<std::uint8_t>> DecodeOggToWav(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > std::size_t(INT_MAX))
        return std::nullopt;
    int channels = 0;
    int rate = 0;
    short* raw = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &raw);
    std::unique_ptr<short, decltype(&std::free)> samples(raw, &std::free);
    if (frames < 0 || !raw || channels <= 0 || channels > 0xFFFF || rate <= 0)
        return std::nullopt;
    const auto* first = reinterpret_cast<const std::uint8_t*>(raw);
    const std::size_t size = std::size_t(frames) * std::size_t(channels) * 2;
    return MakePcmWav(std::uint16_t(channels), std::uint32_t(rate), 16, {first, size});
}
