/*
 * Tests splitting and joining filter texts, and switching groups of types in a typed text. A split
 * keeps empty pieces for a leading or trailing "|". The cases fix that switching is
 * case-sensitive, keeps a leading "|", and treats a line break as ordinary text.
 */
#include "orvane/browser/TypeFilterText.h"
#include "orvane/browser/ScanText.h"

#include <gtest/gtest.h>

TEST(TypeFilterText, SplitAndJoin)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(SplitTypeFilter(""), List{});
    EXPECT_EQ(SplitTypeFilter("ARMO|WEAP"), (List{"ARMO", "WEAP"}));
    EXPECT_EQ(SplitTypeFilter("ARMO|WEAP|"), (List{"ARMO", "WEAP", ""}));
    EXPECT_EQ(SplitTypeFilter("|ARMO"), (List{"", "ARMO"}));
    EXPECT_EQ(JoinTypeFilter(List{}), "");
    EXPECT_EQ(JoinTypeFilter(List{"ARMO"}), "ARMO");
    EXPECT_EQ(JoinTypeFilter(List{"ARMO", "WEAP"}), "ARMO|WEAP");
}

TEST(TypeFilterText, GroupsSwitchedInATypedText)
{
    struct Case {
        std::string text;
        std::vector<std::string> group;
        bool on;
        std::string result;
    } const cases[] = {
        {"", {"ARMO", "WEAP"}, true, "ARMO|WEAP"},
        {"BOOK", {"ARMO", "BOOK"}, true, "BOOK|ARMO"},
        {"BOOK|", {"ARMO"}, true, "BOOK|ARMO"},
        {"ARMO|ARMA|WEAP", {"ARMO", "ARMA"}, false, "|WEAP"},  // a leading "|", never "||"
        {"WEAP|ARMO|BOOK", {"ARMO"}, false, "WEAP|BOOK"},
        {"WEAP|ARMO", {"ARMO"}, false, "WEAP|"},
        {"ARMO|WEAP|ARMO", {"ARMO"}, false, "|WEAP|"},
        {"WEAP", {"ARMO"}, false, "WEAP"},
        {"armo", {"ARMO"}, true, "armo|ARMO"},  // case counts
        {"ARMO\r\nWEAP", {"WEAP"}, false, "ARMO\r\n"},  // a line break is no separator
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwitchTypesInFilterText(c.text, c.group, c.on), c.result) << c.text;
}
