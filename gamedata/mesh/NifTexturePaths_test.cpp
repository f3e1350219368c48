/*
 * Checks the texture-path scan on hand-built meshes, on byte patterns that hit each guard, and on
 * real meshes compared against a second scan that reads forward instead of backward. Hand-built
 * strings carry the same little-endian length prefix the scanner reads in front of each dot.
 */
#include "NifTexturePaths.h"

#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Lowest byte first, the order in which the scanner assembles the length.
Bytes U32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

// A length-prefixed string as NIF files store them.
Bytes Str(std::string_view s) { return Cat({U32(std::uint32_t(s.size())), B(s)}); }

std::vector<std::string> Paths(const Bytes& bytes)
{
    std::vector<std::string> out;
    for (const NifTexturePath& p : ListTexturePaths(bytes))
        out.push_back(p.path);
    return out;
}

TEST(NifTexturePaths, StringsBehindTheirLength)
{
    const std::string path = "textures\\clutter\\cookiechip1.dds";  // 32 characters
    ASSERT_EQ(path.size(), 32u);
    // The "textures\b.ddsx" string passes the dot test at ".dds", but its full 15-byte text ends
    // in "x", so five ".dds" strings give four results.
    Bytes mesh = Cat({B("Gamebryo File Format\n"), Str(path), B("\x01\x02"), Str("Textures\\A.DDS"),
                      Str("textures\\b.ddsx"), Str("x.dds"), Str(path)});
    std::vector<NifTexturePath> found = ListTexturePaths(mesh);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].path, path);
    // 21 header bytes plus the 4-byte length put the path at 0-based 25, reported 1-based as 26.
    EXPECT_EQ(found[0].position, 21u + 4 + 1);
    EXPECT_EQ(found[1].path, "Textures\\A.DDS");
    EXPECT_EQ(found[2].path, "x.dds");
    EXPECT_EQ(found[3].path, path);  // named twice, listed twice
    EXPECT_TRUE(LooksLikeNif(mesh));
    EXPECT_FALSE(LooksLikeNif(B("Gamebryo File F")));
}

TEST(NifTexturePaths, HostileBytesGiveNoPath)
{
    struct Case {
        const char* what;
        Bytes bytes;
    } const cases[] = {
        {"no zero pair before the dot", B("\x05\x01\x02\x03a.dds")},
        {"pair at the very start", Cat({B(std::string("\0\0", 2)), B("a.dds")})},
        {"pair one byte from the start", Cat({B(std::string("\x01\0\0", 3)), B("a.dds")})},
        {"length past the end", Cat({U32(1000), B("a.dds")})},
        {"length of 0xFFFFFFFF", Cat({B("\xFF\xFF"), B(std::string("\0\0", 2)), B("ab.dds")})},
        {"dot in the last three bytes", Cat({U32(3), B("a.d")})},
        {"text not ending in .dds", Cat({U32(8), B("a.dds123")})},
        {"empty", Bytes{}},
    };
    // Each case must yield nothing; for example "pair one byte from the start" records its pair at
    // index 1, under the pair >= 2 guard, and "length past the end" reads 1000 with only 5 bytes
    // after the length.
    for (const Case& c : cases)
        EXPECT_TRUE(Paths(c.bytes).empty()) << c.what;
}

// An expectation found another way: at every offset, a 32-bit length followed by that many
// printable bytes that end in ".dds".
std::vector<std::string> PrintableStringsEndingInDds(const Bytes& b)
{
    std::vector<std::string> out;
    // Unlike the scanner it needs no zero pair: every offset is tried as the start of a length.
    for (std::size_t i = 0; i + 4 <= b.size(); ++i) {
        std::uint32_t n = std::uint32_t(b[i]) | std::uint32_t(b[i + 1]) << 8 | std::uint32_t(b[i + 2]) << 16 |
                          std::uint32_t(b[i + 3]) << 24;
        // Below 5 no character fits in front of ".dds"; the 512 cap and the bound check drop the
        // large lengths that random bytes produce.
        if (n < 5 || n > 512 || i + 4 + n > b.size())
            continue;
        std::string s(b.begin() + std::ptrdiff_t(i + 4), b.begin() + std::ptrdiff_t(i + 4 + n));
        bool printable = true;
        for (char c : s)
            printable = printable && c >= 0x20 && c < 0x7F;
        // Safe because n >= 5 was required above.
        std::string tail = s.substr(s.size() - 4);
        for (char& c : tail)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (printable && tail == ".dds")
            out.push_back(s);
    }
    return out;
}

TEST(NifTexturePaths, RealMeshesOfEveryGame)
{
    const std::filesystem::path dir = testing_support::RealDataDir() / "pyffi" / "nif";
    // Runs only where a real-data folder holding the mesh set exists; otherwise the test is
    // skipped, not failed.
    if (testing_support::RealDataDir().empty() || !std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no real data";
    int meshes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".nif")
            continue;
        Bytes bytes = testing_support::ReadAll(entry.path());
        ASSERT_TRUE(LooksLikeNif(bytes)) << entry.path();
        std::vector<std::string> expected = PrintableStringsEndingInDds(bytes);
        // Every real mesh must name some texture, and both scans must agree in content and order.
        EXPECT_FALSE(expected.empty()) << entry.path();
        EXPECT_EQ(Paths(bytes), expected) << entry.path();
        ++meshes;
    }
    // Requires at least five .nif files to have been checked.
    EXPECT_GE(meshes, 5);
}

} // namespace
