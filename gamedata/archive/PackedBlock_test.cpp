/*
 * Tests the packed-data functions against streams made with zlib's compress. It covers exact
 * stated sizes, every failure status with nothing partial kept, and cut and damaged streams. It
 * also checks how UnpackEntryData chooses between inflating entry bytes and handing them back as
 * stored.
 */
#include "PackedBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <zlib.h>

namespace {

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& plain)
{
    // compressBound gives room for any input, and the buffer is then shrunk to the size compress
    // reports.
    uLongf size = compressBound(uLong(plain.size()));
    std::vector<std::uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, plain.data(), uLong(plain.size())), Z_OK);
    out.resize(size);
    return out;
}

// u32 unpacked size + zlib stream, as BSA entries and compressed records store it.
std::vector<std::uint8_t> Stored(const std::vector<std::uint8_t>& plain, std::uint32_t statedSize)
{
    // The stated size goes first, little-endian, and may differ from the plain size so that a test
    // can state a wrong one.
    std::vector<std::uint8_t> s{std::uint8_t(statedSize), std::uint8_t(statedSize >> 8),
                                std::uint8_t(statedSize >> 16), std::uint8_t(statedSize >> 24)};
    auto z = Deflate(plain);
    s.insert(s.end(), z.begin(), z.end());
    return s;
}

std::vector<std::uint8_t> B(std::string_view s) { return {s.begin(), s.end()}; }

const std::vector<std::uint8_t> kNif = B("Gamebryo File Format, Version 20.2.0.7\n....");
const std::vector<std::uint8_t> kPlain = B("some file contents, some file contents, some file contents");

TEST(DecompressPackedBlock, InflatesExactlyTheStatedSize)
{
    auto ok = DecompressPackedBlock(MakePackedBlock(Stored(kPlain, std::uint32_t(kPlain.size()))));
    ASSERT_TRUE(ok.Ok());
    EXPECT_EQ(ok.bytes, kPlain);

    struct Case { std::vector<std::uint8_t> block; InflateStatus want; };
    auto stored = Stored(kPlain, std::uint32_t(kPlain.size()));
    // Cutting 6 bytes drops the 4-byte checksum at the stream's end and 2 bytes of deflate data.
    auto truncated = MakePackedBlock(stored);
    truncated.resize(truncated.size() - 6);
    auto corrupt = MakePackedBlock(stored);
    // Byte 10 lies past the 4-byte marker, the 4-byte size and the 2-byte zlib header, so the flip
    // hits the first deflate byte.
    corrupt[10] ^= 0xFF;
    // Three bytes are fewer than the 8 of marker and size. A stated 0xFFFFFFFF is above
    // kMaxEntryBytes, so it is refused before any buffer is made.
    const Case cases[] = {
        {B("\x0D\x0F\x3E"), InflateStatus::Truncated},
        {B(std::string_view("XXXX\x05\x00\x00\x00zzzz", 12)), InflateStatus::BadMarker},
        {MakePackedBlock(Stored(kPlain, 0)), InflateStatus::BadSize},
        {MakePackedBlock(Stored(kPlain, std::uint32_t(kPlain.size() - 1))), InflateStatus::SizeMismatch},
        {MakePackedBlock(Stored(kPlain, std::uint32_t(kPlain.size() + 1))), InflateStatus::SizeMismatch},
        {MakePackedBlock(Stored(kPlain, 0xFFFFFFFF)), InflateStatus::Implausible},  // no 4 GiB allocation
        {truncated, InflateStatus::Corrupt},
        {corrupt, InflateStatus::Corrupt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto r = DecompressPackedBlock(cases[i].block);
        EXPECT_EQ(r.status, cases[i].want) << "case " << i;
        EXPECT_TRUE(r.bytes.empty()) << "case " << i;
    }
}

TEST(InflateExact, EveryCutOfAStreamIsRefusedWhole)
{
    // Several deflate blocks of mixed data, so cuts fall inside blocks, between them and in
    // the trailing checksum.
    std::vector<std::uint8_t> plain;
    // The stretches where i % 251 < 120 repeat seven letters; the rest are multiplied bytes that
    // hardly compress.
    for (std::uint32_t i = 0; i < 200000; ++i)
        plain.push_back(std::uint8_t(i % 251 < 120 ? 'a' + i % 7 : (i * 2654435761u) >> 24));
    const auto stream = Deflate(plain);
    ASSERT_EQ(InflateExact(stream, plain.size()).bytes, plain);
    // The step 1 + cut / 8 tests every cut below 8 and then grows by about an eighth, for example
    // 16 then 18. Cut 0 is an empty stream.
    for (std::size_t cut = 0; cut < stream.size(); cut += 1 + cut / 8) {
        const InflateResult r = InflateExact(std::span(stream).first(cut), plain.size());
        EXPECT_FALSE(r.Ok()) << "cut at " << cut;
        EXPECT_TRUE(r.bytes.empty()) << "cut at " << cut;
    }
    auto damaged = stream;
    damaged[damaged.size() - 2] ^= 0x01;  // the checksum no longer matches the data
    EXPECT_EQ(InflateExact(damaged, plain.size()).status, InflateStatus::Corrupt);
    auto trailing = stream;
    trailing.insert(trailing.end(), {1, 2, 3});  // bytes after the stream's end are not read
    EXPECT_TRUE(InflateExact(trailing, plain.size()).Ok());
}

TEST(UnpackEntryData, InspectedExtensionsDecidePackedOrStored)
{
    // A NIF stored behind its name: length byte, "meshes\x.nif", then the file.
    std::vector<std::uint8_t> named = B("\x0Cmeshes\\x.nif");
    named.insert(named.end(), kNif.begin(), kNif.end());
    // 0x0C is the 12 bytes of the name, which ends in ".nif", so 13 bytes are dropped and the NIF
    // magic then marks the data as not packed. The upper-case extension checks that it is
    // lower-cased first.
    auto r = UnpackEntryData(named, "NIF", true);
    ASSERT_TRUE(r.Ok());
    EXPECT_FALSE(r.packed);
    EXPECT_EQ(r.result.bytes, kNif);
    EXPECT_EQ(named, kNif);  // the caller's data lost the name too

    // A DDS behind its name: its first four bytes "DDS " read far above the size limit.
    std::vector<std::uint8_t> dds = B("\x05x.ddsDDS |rest");
    // "x.dds" ends in ".dds", so 6 bytes are dropped. The data stays marked packed, and only the
    // size limit sends it back as stored.
    r = UnpackEntryData(dds, "dds", true);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.result.bytes, B("DDS |rest"));

    auto png = B("\x89PNG\r\n\x1A\nIHDR");
    r = UnpackEntryData(png, "png", true);
    EXPECT_FALSE(r.packed);
    EXPECT_EQ(r.result.bytes, png);

    auto riff = B("RIFF....WAVE");
    r = UnpackEntryData(riff, "wav", true);
    EXPECT_FALSE(r.packed);
    EXPECT_EQ(r.result.bytes, riff);

    auto packedWav = Stored(kPlain, std::uint32_t(kPlain.size()));
    r = UnpackEntryData(packedWav, "xwm", true);
    EXPECT_TRUE(r.packed);
    EXPECT_EQ(r.result.bytes, kPlain);

    auto packedNif = Stored(kNif, std::uint32_t(kNif.size()));
    r = UnpackEntryData(packedNif, "nif", true);
    EXPECT_EQ(r.result.bytes, kNif);

    auto other = Stored(kPlain, std::uint32_t(kPlain.size()));
    // An extension with no test of its own never inflates, even valid packed data.
    r = UnpackEntryData(other, "txt", true);
    EXPECT_FALSE(r.packed);
    EXPECT_EQ(r.result.bytes, other);
}

TEST(UnpackEntryData, RecordsCountAsPackedAndOddSizesComeBackAsStored)
{
    auto record = Stored(kPlain, std::uint32_t(kPlain.size()));
    auto r = UnpackEntryData(record, "", false);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.result.bytes, kPlain);

    for (std::uint32_t stated : {0u, kMaxUnpackedEntrySize + 1}) {
        // A stated 0, or one above 64 MiB, is not inflated: the bytes come back untouched and
        // packed stays false.
        auto data = Stored(kPlain, stated);
        r = UnpackEntryData(data, "", false);
        EXPECT_FALSE(r.packed);
        EXPECT_EQ(r.result.bytes, data);
    }

    auto broken = Stored(kPlain, std::uint32_t(kPlain.size()));
    // Half the stream is gone but the stated size is fine, so the inflate runs and fails.
    broken.resize(broken.size() / 2);
    r = UnpackEntryData(broken, "", false);
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.result.bytes.empty());

    // Fewer than 4 bytes hold no size, which reads as 0, so the bytes come back as stored.
    std::vector<std::uint8_t> tiny{1, 2};
    r = UnpackEntryData(tiny, "", false);
    EXPECT_EQ(r.result.bytes, tiny);
}

} // namespace
