/*
 * Tests routing by mode, the exact shape of an entry, the range SetMode accepts, how Open names or
 * skips its file, and that reopening truncates. Each test uses its own log and a temporary folder,
 * so none touches the global log.
 */
#include "Graphics2DLog.h"

#include "Graphics2DText.h"
#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempDir;

constexpr std::string_view kSeparator = "\r\n------------------  \r\n";

// Overlapping matches are counted too, since each search restarts one character past the last
// match.
std::size_t CountOf(const std::string& text, std::string_view part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(Graphics2DLog, ModesDecideWhereAMessageGoes)
{
    TempDir dir;
    struct Case {
        int mode;
        std::size_t entriesInText;
        bool fileHoldsMessage;
    };
    // Mode 2 keeps four entries: the two banners from Open plus the two writes. Modes 0 to 2 still
    // create the named file, because Open opens it whenever a name is given, but only mode 3
    // writes into it.
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {2, 4, false}, {3, 0, true}};
    for (const Case& c : cases) {
        Graphics2DLog log;
        log.Open(c.mode, "log" + std::to_string(c.mode) + ".txt", false, dir.Path());
        log.Write("first");
        log.Write(graphics2d_text::kLoadFailed);
        log.CloseFile();
        // The two banner entries of Open count too.
        EXPECT_EQ(CountOf(log.Text(), kSeparator), c.entriesInText) << c.mode;
        auto bytes = testing_support::ReadAll(dir.Path() / ("log" + std::to_string(c.mode) + ".txt"));
        std::string file(bytes.begin(), bytes.end());
        EXPECT_EQ(file.find(graphics2d_text::kLoadFailed) != std::string::npos, c.fileHoldsMessage) << c.mode;
        if (c.fileHoldsMessage) {
            // The file must begin with the separator itself, so no byte-order mark or other prefix
            // is written.
            EXPECT_EQ(file.rfind(kSeparator, 0), 0u) << "no mark before the first entry";
            EXPECT_NE(file.find(std::string(graphics2d_text::kLogFolderLead)), std::string::npos);
            EXPECT_EQ(CountOf(file, kSeparator), 4u);
        }
    }
}

TEST(Graphics2DLog, EntryIsSeparatorTimeAndMessage)
{
    Graphics2DLog log;
    // No Open is called here, so there are no banners and the text holds exactly the two entries.
    log.SetMode(Graphics2DLog::kMemory);
    log.Write("a");
    log.Write("b");
    const std::string text = log.Text();
    ASSERT_EQ(CountOf(text, kSeparator), 2u);
    EXPECT_EQ(text.rfind(kSeparator, 0), 0u);
    std::size_t second = text.find(kSeparator, 1);
    // Cuts out the first entry's body, from the end of the first separator to the start of the
    // second.
    std::string first = text.substr(kSeparator.size(), second - kSeparator.size());
    // "YYYY-MM-DD hh:mm:ss:    a"
    ASSERT_EQ(first.size(), 19u + 5u + 1u) << first;
    EXPECT_EQ(first.substr(19), ":    a");
    EXPECT_EQ(text.substr(text.size() - 6), ":    b");
}

TEST(Graphics2DLog, SetModeTakesOnlyZeroToThree)
{
    Graphics2DLog log;
    EXPECT_EQ(log.GetMode(), 0);
    for (int bad : {4, -1, 100}) {
        log.SetMode(2);
        log.SetMode(bad);
        EXPECT_EQ(log.GetMode(), 2) << bad;
    }
    log.SetMode(0);
    EXPECT_EQ(log.GetMode(), 0);
}

TEST(Graphics2DLog, OpenUsesTheGivenNameTheDefaultNameOrNone)
{
    TempDir dir;
    {
        Graphics2DLog log;
        log.Open(3, "mine.log", false, dir.Path());
        EXPECT_TRUE(log.HasFile());
    }
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "mine.log"));
    {
        Graphics2DLog log;
        // With useDefault set, the given name is ignored and the default name is used instead.
        log.Open(3, "ignored.log", true, dir.Path());
        EXPECT_TRUE(log.HasFile());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "ignored.log"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / std::filesystem::path(u8"默认日志.log.txt")));
    {
        // How Glimra opens it: mode 1, no name, so nothing is written anywhere.
        Graphics2DLog log;
        // Mode 1 drops the banners, and the empty name means no file is created.
        log.Open(1, "", false, dir.Path());
        log.Write("dropped");
        EXPECT_FALSE(log.HasFile());
        EXPECT_EQ(log.Text(), "");
    }
    // Only mine.log and the default-named file exist, because the nameless open created nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(Graphics2DLog, ReopeningEmptiesTheFile)
{
    TempDir dir;
    // The earlier content must disappear, because Open opens the file with truncation.
    dir.Write("again.log", std::string_view("old old old old old old old old old old"));
    Graphics2DLog log;
    log.Open(3, "again.log", false, dir.Path());
    log.CloseFile();
    auto bytes = testing_support::ReadAll(dir.Path() / "again.log");
    std::string file(bytes.begin(), bytes.end());
    EXPECT_EQ(file.find("old"), std::string::npos);
}

} // namespace
