/*
 * Checks FindIcoImage on a one-image file from the fixture and on a table of damaged copies, each
 * of which must fail with its own error.
 */
#include "IcoDirectory.h"
#include "core/testing/IcoFixture.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PutU32;
using testing_support::SolidIcoBytes;

TEST(IcoDirectory, FindsTheImageOfAGoodFile)
{
    auto ico = SolidIcoBytes(1, 2, 3);
    IcoImage image = FindIcoImage(ico, 0);
    ASSERT_EQ(image.error, IcoError::None);
    // 22 is the 6-byte header plus the single 16-byte entry. That is where the fixture's image
    // data starts and runs to the end.
    EXPECT_EQ(image.bytes.data(), ico.data() + 22);
    EXPECT_EQ(image.bytes.size(), ico.size() - 22);
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.height, 16u);
}

TEST(IcoDirectory, RefusesDirectoriesThatDoNotFit)
{
    auto good = SolidIcoBytes(1, 2, 3);
    // Keeps the header and the first 8 entry bytes (14 in all), writes the given size and offset
    // as the entry's last 8 bytes, then appends the original image data, so only those two fields
    // differ from the good file.
    auto withEntry = [&](std::uint32_t size, std::uint32_t offset) {
        auto b = good;
        b.resize(14);
        PutU32(b, size);
        PutU32(b, offset);
        b.insert(b.end(), good.begin() + 22, good.end());
        return b;
    };
    auto cursor = good;
    // Type 2 in the word at offset 2 marks a cursor file, not an icon.
    cursor[2] = 2;
    auto twoImagesOneEntry = good;
    twoImagesOneEntry[4] = 2;
    // Ten bytes: a whole header but only 4 bytes of the first entry.
    auto noEntry = std::vector<std::uint8_t>(good.begin(), good.begin() + 10);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t index;
        IcoError expected;
    } cases[] = {
        {"empty", {}, 0, IcoError::Truncated},
        {"header cut", {0, 0, 1}, 0, IcoError::Truncated},
        {"cursor file", cursor, 0, IcoError::NotThisFormat},
        {"image number at the count", good, 1, IcoError::NoSuchImage},
        {"entry past the end", noEntry, 0, IcoError::Truncated},
        {"second entry missing", twoImagesOneEntry, 1, IcoError::ImageOutOfBounds},
        {"size past the end", withEntry(0x10000, 22), 0, IcoError::ImageOutOfBounds},
        {"offset past the end", withEntry(16, 0xFFFFFFF0u), 0, IcoError::ImageOutOfBounds},
        {"offset plus size wraps 32 bits", withEntry(0x20, 0xFFFFFFF0u), 0, IcoError::ImageOutOfBounds},
        {"empty image", withEntry(0, 22), 0, IcoError::ImageOutOfBounds},
    };
    // In the wrap case, 0xFFFFFFF0 plus 0x20 would be 0x10 in 32 bits, inside the file. Only the
    // reader's 64-bit sum rejects it.
    for (const auto& c : cases)
        EXPECT_EQ(FindIcoImage(c.bytes, c.index).error, c.expected) << c.what;
}

} // namespace
