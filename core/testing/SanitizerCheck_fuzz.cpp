// A target with two deliberate faults: the fuzz stage runs it on the inputs that trip them
// and fails unless each run ends with the sanitizer's report. "shift" shifts a 32-bit value
// by 32 (undefined behaviour, reported by UBSan); "read" reads one byte past a heap block
// (reported by ASan). Any other input does nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {
volatile std::uint32_t gSink;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 5 && std::memcmp(data, "shift", 5) == 0) {
        volatile std::uint32_t by = 32;
        gSink = 1u << by;
    } else if (size == 4 && std::memcmp(data, "read", 4) == 0) {
        const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size]);
        std::memcpy(block.get(), data, size);
        const std::uint8_t* volatile bytes = block.get();  // hidden from UBSan's size check
        gSink = bytes[size];
    }
    return 0;
}
