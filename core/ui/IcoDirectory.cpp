/*
 * Reads the little-endian .ico directory and returns a span of one image's bytes inside the input,
 * or an error once the header, the entry or the image does not fit. The checks run in order:
 * header size, format words, image count, entry bounds, then image bounds.
 */
#include "IcoDirectory.h"

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint32_t(b[at] | (b[at + 1] << 8)); }
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

IcoImage Failure(IcoError e)
{
    IcoImage r;
    r.error = e;
    return r;
}

} // namespace

IcoImage FindIcoImage(std::span<const std::uint8_t> ico, std::uint32_t index)
{
    if (ico.size() < kHeaderSize)
        return Failure(IcoError::Truncated);
    if (U16(ico, 0) != 0 || U16(ico, 2) != 1)
        return Failure(IcoError::NotThisFormat);
    if (index >= U16(ico, 4))
        return Failure(IcoError::NoSuchImage);
    // Sums are 64-bit. An index up to 0xFFFF times 16 plus 6 cannot overflow, and offset plus size
    // of two u32 values cannot wrap.
    std::uint64_t entry = kHeaderSize + std::uint64_t(index) * kEntrySize;
    if (entry + kEntrySize > ico.size())
        return Failure(IcoError::Truncated);
    std::uint64_t size = U32(ico, entry + 8);
    std::uint64_t offset = U32(ico, entry + 12);
    // A size of 0 is refused even when the offset lies inside the input.
    if (size == 0 || offset + size > ico.size())
        return Failure(IcoError::ImageOutOfBounds);
    IcoImage r;
    r.bytes = ico.subspan(std::size_t(offset), std::size_t(size));
    r.width = ico[entry] ? ico[entry] : 256;
    r.height = ico[entry + 1] ? ico[entry + 1] : 256;
    return r;
}
