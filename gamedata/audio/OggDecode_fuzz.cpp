// Hostile Ogg Vorbis bytes: the decoder refuses or decodes them, within the size bound, and
// what it gives is a whole PCM WAV.
#include "OggDecode.h"
#include "WavFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// libvorbis 1.3.7 loses a few small blocks (the serial numbers and headers of a later chained
// section) when opening a chain fails part way; bounded per open, and not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:_bisect_forward_serialno\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint64_t kLimit = 16u << 20;  // keeps each run inside the fuzzer's memory bound
    const OggDecoded d = DecodeOggToWav({data, size}, kLimit);
    if (d.Ok()) {
        const WavParse p = ParseWav(d.wav);
        if (!p.Ok() || p.dataSize > kLimit || p.format.bitsPerSample != 16 ||
            p.dataSize % p.format.blockAlign != 0)
            std::abort();
    } else if (!d.wav.empty()) {
        std::abort();
    }
    return 0;
}
