/*
 * Checks the quoting against fixed expected texts. On Windows it also checks that
 * CommandLineToArgvW splits a line of quoted arguments back into the original texts.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "CodePage.h"

#include <windows.h>

#include <shellapi.h>
#endif

namespace {

// Each pair is an input text and its expected quoted form; the Windows test reuses the inputs in
// order.
const std::pair<const char*, const char*> kQuoted[] = {
    {"C:\\Games\\My Game\\a.dds", "\"C:\\Games\\My Game\\a.dds\""},
    {"", "\"\""},
    {"a\" /evil \"b", "\"a\\\" /evil \\\"b\""},
    {"C:\\dir\\", "\"C:\\dir\\\\\""},          // a trailing backslash must not eat the closing quote
    {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},        // backslashes before a quote are doubled, then \"
    {"tab\there", "\"tab\there\""},
};

TEST(QuoteCommandLineArgument, EscapesQuotesAndTheirBackslashes)
{
    for (const auto& [text, quoted] : kQuoted)
        EXPECT_EQ(QuoteCommandLineArgument(text), quoted) << text;
}

#ifdef _WIN32
TEST(QuoteCommandLineArgument, SplitsBackIntoExactlyTheSameArguments)
{
    std::string line = "prog.exe";
    for (const auto& [text, quoted] : kQuoted)
        line += " " + QuoteCommandLineArgument(text);
    int count = 0;
    // Code page 0 converts by the system ANSI code page, here and on the way back. args[0] is the
    // program name, so argument i matches entry i-1.
    LPWSTR* args = CommandLineToArgvW(CodePageToWide(line, 0).WStr().c_str(), &count);
    ASSERT_NE(args, nullptr);
    ASSERT_EQ(count, int(std::size(kQuoted)) + 1);
    for (int i = 1; i < count; ++i)
        EXPECT_EQ(WideToCodePage(WideText::FromWide(args[i]), 0), kQuoted[i - 1].first);
    LocalFree(args);
}
#endif

} // namespace
