// Hostile music bytes: whatever ParseWav accepts must lie inside the input; the MP3 frame
// search must stay inside it too.
#include "Mp3Frame.h"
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
    if (const auto f = FindMp3Frame({data, size}); f && f->offset + 4 > size)
        std::abort();
    return 0;
}
