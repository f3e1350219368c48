/*
 * Checks the colour rules that the list and tree drawing takes its colours from: the row stage,
 * which lists ask for a cell stage, each cell's colours by list, row, column and cell text, and a
 * tree node's colours. Cells come from a column-to-text map, read through the same kind of reader
 * the window side passes, so a case lists only the cells the rule under test reads. Every cell
 * case is checked both unselected and selected, because a coloured cell swaps its pair when
 * selected instead of taking the row's white on orange.
 */
#include "orvane/browser/ListColours.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Cells = std::map<int, std::u16string>;

// Wraps the map as a RowCellReader: a column missing from the map reads as an empty string.
std::optional<DrawColours> Cell(DrawnList list, int row, int column, bool selected, const Cells& cells)
{
    return CellColours(list, row, column, selected, [&](int c) {
        auto it = cells.find(c);
        return it == cells.end() ? std::u16string() : it->second;
    });
}

// White on orange is what a selected row or node falls back to; black on white is what a cell
// under a rule gets, unselected, when its text matches nothing, as "Loose" or "a" in the archive
// column.
constexpr DrawColours kWhiteOnOrange{kDrawWhite, kLogOrange};
constexpr DrawColours kBlackOnWhite{kLogBlack, kDrawWhite};

} // namespace

// Only the auto code file list keeps the row stage's colours for every cell; the other three lists
// go on to a per-cell stage.
TEST(ListColours, SelectedRowsAreWhiteOnOrangeAndOnlyTheAutoListSkipsTheCellStage)
{
    EXPECT_EQ(RowStageColours(true), kWhiteOnOrange);
    EXPECT_EQ(RowStageColours(false), std::nullopt);
    EXPECT_FALSE(WantsSubItemStage(DrawnList::CodeFileAuto));
    for (DrawnList l : {DrawnList::CodeFileOther, DrawnList::Records, DrawnList::Resources})
        EXPECT_TRUE(WantsSubItemStage(l));
}

TEST(ListColours, CellsTakeTheColoursOfWhatTheyHold)
{
    // Expected colours, written as the numbers the rules must return.
    const std::uint32_t female = 0xC080FF, male = 0xC06000, ba2 = 0xE03058, missing = 0xFF0090;
    // unselected and selected are the expected results for one cell; nullopt means the cell keeps
    // the row stage's colours. Worked flags: "0000000c" has 0xC & 0x4 = 0x4, so it is red;
    // "00000803" ends in 3, so 0x4 is clear; "zz" does not parse, so both give nullopt.
    struct Case {
        DrawnList list;
        int row, column;
        Cells cells;
        std::optional<DrawColours> unselected, selected;
    } const cases[] = {
        // The default batch file's row of the other code file list.
        {DrawnList::CodeFileOther, 0, 0, {}, DrawColours{kLogOrange, kDrawWhite}, kWhiteOnOrange},
        {DrawnList::CodeFileOther, 0, 1, {}, DrawColours{kLogOrange, kLogBlack}, kWhiteOnOrange},
        {DrawnList::CodeFileOther, 1, 0, {}, std::nullopt, std::nullopt},
        {DrawnList::CodeFileAuto, 0, 0, {}, std::nullopt, std::nullopt},
        // FormID red when the hidden "Flags" cell has 0x4; the editor id always drawn.
        {DrawnList::Records, 3, 1, {{7, u"00000004"}}, DrawColours{kLogRed, kDrawWhite}, DrawColours{kDrawWhite, kLogRed}},
        {DrawnList::Records, 3, 1, {{7, u"0000000c"}}, DrawColours{kLogRed, kDrawWhite}, DrawColours{kDrawWhite, kLogRed}},
        {DrawnList::Records, 3, 1, {{7, u"00000803"}}, std::nullopt, std::nullopt},
        {DrawnList::Records, 3, 1, {{7, u"zz"}}, std::nullopt, std::nullopt},
        {DrawnList::Records, 3, 2, {{7, u"00000004"}}, kBlackOnWhite, kWhiteOnOrange},
        {DrawnList::Records, 3, 3, {{7, u"00000004"}}, std::nullopt, std::nullopt},
        // Resource rows: gender by the first cell ("Female" holds "male" but is not "Male"),
        // archives by the last.
        {DrawnList::Resources, 2, 0, {{0, u"Model (Female)"}}, DrawColours{female, kDrawWhite}, DrawColours{kDrawWhite, female}},
        {DrawnList::Resources, 2, 0, {{0, u"Model (Male)"}}, DrawColours{male, kDrawWhite}, DrawColours{kDrawWhite, male}},
        {DrawnList::Resources, 2, 0, {{0, u"model (male)"}}, kBlackOnWhite, kWhiteOnOrange},
        {DrawnList::Resources, 2, 1, {{0, u"Model (Male)"}}, kBlackOnWhite, kWhiteOnOrange},
        {DrawnList::Resources, 2, 2, {}, std::nullopt, std::nullopt},
        {DrawnList::Resources, 2, 4, {{4, u"Skyrim - Meshes.BSA"}}, DrawColours{kLogGreen, kDrawWhite}, DrawColours{kDrawWhite, kLogGreen}},
        {DrawnList::Resources, 2, 4, {{4, u"Fallout4 - Textures1.ba2"}}, DrawColours{ba2, kDrawWhite}, DrawColours{kDrawWhite, ba2}},
        {DrawnList::Resources, 2, 4, {{4, u"Loose"}}, kBlackOnWhite, kWhiteOnOrange},
        {DrawnList::Resources, 2, 4, {{4, u"a"}}, kBlackOnWhite, kWhiteOnOrange},
        // A file found nowhere marks its whole row, over the gender and source colours.
        {DrawnList::Resources, 2, 0, {{0, u"Male"}, {4, u"Null"}}, DrawColours{missing, kDrawWhite}, DrawColours{kDrawWhite, missing}},
        {DrawnList::Resources, 2, 2, {{4, u"Null"}}, DrawColours{missing, kDrawWhite}, DrawColours{kDrawWhite, missing}},
        {DrawnList::Resources, 2, 4, {{4, u"Null"}}, DrawColours{missing, kDrawWhite}, DrawColours{kDrawWhite, missing}},
        {DrawnList::Records, 2, 2, {{4, u"Null"}}, kBlackOnWhite, kWhiteOnOrange},
    };
    for (const Case& c : cases) {
        // Many cases share a list and a cell, so each failure is labelled with the list's enum
        // value, row and column.
        SCOPED_TRACE(testing::Message() << int(c.list) << " row " << c.row << " column " << c.column);
        // Each case runs twice with the same cells, once per selection state.
        EXPECT_EQ(Cell(c.list, c.row, c.column, false, c.cells), c.unselected);
        EXPECT_EQ(Cell(c.list, c.row, c.column, true, c.cells), c.selected);
    }
}

// Unselected, a node keeps its own colours or none. Selected, the text turns white on the node's
// own text colour, so green text gives white on green; black text, or no colours at all, gives
// white on orange.
TEST(ListColours, ASelectedNodeIsWhiteOnItsTextColourOrOnOrange)
{
    const DrawColours green{kLogGreen, kDrawWhite}, black{kLogBlack, kDrawWhite};
    EXPECT_EQ(TreeNodeColours(green, false), green);
    EXPECT_EQ(TreeNodeColours(std::nullopt, false), std::nullopt);
    EXPECT_EQ(TreeNodeColours(green, true), (DrawColours{kDrawWhite, kLogGreen}));
    EXPECT_EQ(TreeNodeColours(black, true), kWhiteOnOrange);
    EXPECT_EQ(TreeNodeColours(std::nullopt, true), kWhiteOnOrange);
}
