#include "PackedBlock.h"

#include "ArchiveText.h"
#include "LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <libdeflate.h>

namespace {

bool StartsWith(std::span<const std::uint8_t> data, std::string_view prefix)
{
    return data.size() >= prefix.size() && std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

} // namespace

InflateStatus InflateInto(std::span<const std::uint8_t> zlibStream, std::span<std::uint8_t> out)
{
    // libdeflate inflates a whole buffer at once, about twice as fast as zlib's streaming
    // inflate on these blocks. One decompressor per thread: it is some 30 KB to set up, and
    // the scan worker and the UI thread may both inflate.
    struct Free {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    thread_local const std::unique_ptr<libdeflate_decompressor, Free> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        return InflateStatus::Corrupt;
    // No count of bytes produced is asked for, so libdeflate itself insists on exactly
    // out.size() bytes: fewer is a short output, more does not fit.
    switch (libdeflate_zlib_decompress(decompressor.get(), zlibStream.data(), zlibStream.size(), out.data(),
                                       out.size(), nullptr)) {
    case LIBDEFLATE_SUCCESS: return InflateStatus::Ok;
    case LIBDEFLATE_SHORT_OUTPUT:
    case LIBDEFLATE_INSUFFICIENT_SPACE: return InflateStatus::SizeMismatch;
    default: return InflateStatus::Corrupt;
    }
}

InflateResult InflateExact(std::span<const std::uint8_t> zlibStream, std::uint64_t expectedSize)
{
    InflateResult r;
    if (expectedSize == 0) {
        r.status = InflateStatus::BadSize;
        return r;
    }
    // A stated size beyond what the stream can give is a lie, not a reason to allocate.
    if (!IsPlausibleUnpackedSize(zlibStream.size(), expectedSize) || expectedSize > SIZE_MAX) {
        r.status = InflateStatus::Implausible;
        return r;
    }
    try {
        r.bytes.resize(std::size_t(expectedSize));
    } catch (const std::bad_alloc&) {
        r.status = InflateStatus::Implausible;  // plausible, but more than this process has
        return r;
    }
    r.status = InflateInto(zlibStream, r.bytes);
    if (!r.Ok())
        r.bytes.clear();
    return r;
}

InflateResult DecompressPackedBlock(std::span<const std::uint8_t> block)
{
    InflateResult r;
    if (block.size() < 8) {
        r.status = InflateStatus::Truncated;
        return r;
    }
    if (std::memcmp(block.data(), kPackedBlockMarker, 4) != 0) {
        r.status = InflateStatus::BadMarker;
        return r;
    }
    return InflateExact(block.subspan(8), LoadU32(block.data() + 4));
}

std::vector<std::uint8_t> MakePackedBlock(std::span<const std::uint8_t> stored)
{
    std::vector<std::uint8_t> block(sizeof kPackedBlockMarker + stored.size());
    std::memcpy(block.data(), kPackedBlockMarker, sizeof kPackedBlockMarker);
    if (!stored.empty())
        std::memcpy(block.data() + sizeof kPackedBlockMarker, stored.data(), stored.size());
    return block;
}

UnpackResult UnpackEntryData(std::vector<std::uint8_t>& data, std::string_view extension, bool inspect)
{
    static constexpr std::string_view kNifMagic = "Gamebryo File Fo";
    UnpackResult out;
    bool packed = true;
    if (inspect) {
        std::string e = LowerArchiveText(extension);
        auto dropStoredName = [&](std::size_t n) { data.erase(data.begin(), data.begin() + std::ptrdiff_t(n + 1)); };
        if (e == "nif") {
            if (StartsWith(data, kNifMagic)) {
                packed = false;
            } else {
                std::size_t n = data.empty() ? 0 : data[0];
                if (n >= 4 && n < data.size() &&
                    LowerArchiveText(std::string_view(reinterpret_cast<const char*>(data.data()) + n - 3, 4)) == ".nif")
                    dropStoredName(n);
                packed = !StartsWith(data, kNifMagic);
            }
        } else if (e == "dds") {
            if (StartsWith(data, "DDS")) {
                packed = false;
            } else {
                std::size_t n = data.empty() ? 0 : data[0];
                if (n >= 1 && n < data.size()) {
                    std::string_view name(reinterpret_cast<const char*>(data.data()) + 1, n);
                    name = name.substr(0, name.find('\0'));
                    if (name.size() >= 4 && LowerArchiveText(name.substr(name.size() - 4)) == ".dds")
                        dropStoredName(n);
                }
            }
        } else if (e == "png") {
            packed = !StartsWith(data, "\x89PNG\r\n\x1A\n");
        } else if (e == "wav" || e == "xwm") {
            packed = !StartsWith(data, "RIFF");
        } else {
            packed = false;
        }
    }
    std::uint32_t stated = data.size() >= 4 ? LoadU32(data.data()) : 0;
    if (!packed || stated < 1 || stated > kMaxUnpackedEntrySize) {
        out.result.bytes = data;  // as stored
        return out;
    }
    out.packed = true;
    out.result = InflateExact(std::span(data).subspan(4), stated);
    return out;
}
