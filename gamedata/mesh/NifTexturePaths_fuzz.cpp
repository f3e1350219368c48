// Hostile mesh bytes: every path found lies inside the input.
#include "NifTexturePaths.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    (void)LooksLikeNif(input);
    for (const NifTexturePath& p : ListTexturePaths(input))
        if (p.position < 1 || p.position - 1 + p.path.size() > size)
            std::abort();
    return 0;
}
