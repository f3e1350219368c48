// Any bytes, any image number: the .ico directory reader returns a slice inside the input
// or an error, never reads outside it.
#include "IcoDirectory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    for (std::uint32_t index : {0u, 1u, 2u, 0xFFFFu}) {
        IcoImage image = FindIcoImage(bytes, index);
        if (image.error == IcoError::None &&
            (image.bytes.data() < data || image.bytes.data() + image.bytes.size() > data + size))
            std::abort();
    }
    return 0;
}
