// Hostile WAV bytes: whatever ParseWav accepts must lie inside the input.
#include "WavFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const WavParse p = ParseWav({data, size});
    if (p.Ok()) {
        if (p.dataOffset > size || p.dataSize > size - p.dataOffset || p.format.extra.size() > size)
            std::abort();
        (void)MusicBufferSize(p.format.averageBytesPerSecond, p.format.blockAlign);
    }
    return 0;
}
