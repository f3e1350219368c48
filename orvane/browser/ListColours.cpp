/*
 * Decides the colours of owner-drawn list cells and tree nodes. CellColours walks the fixed
 * kCellRules table in order and returns the first rule whose list, row and column match and whose
 * test holds against the row's cells, read through a RowCellReader. When no rule matches it gives
 * no colours. Selected cells take the rule's selected pair, and RowStageColours and
 * TreeNodeColours give selected rows and nodes a white-on-orange look or the node's own colour.
 */
#include "orvane/browser/ListColours.h"

#include "orvane/browser/RecordRows.h"

#include <string_view>

namespace {

// What a cell rule looks at before it applies.
enum class Test {
    Always,
    FlagBit4,        // the row's "Flags" cell (hex) has 0x4 set
    HasFemale,       // the cell holds "Female"
    HasMale,         // the cell holds "Male"
    EndsInBsa,       // the cell ends in "bsa", any case
    EndsInBa2,
    Missing,         // the row's source cell (column 4) is "Null": the file is found nowhere
};

// A rule holds one colour pair for unselected cells and one for selected cells.
struct CellRule {
    DrawnList list;
    int row;  // -1: any row
    int column;
    Test test;
    DrawColours unselected;
    DrawColours selected;
};

constexpr std::uint32_t kFemale = 0xC080FF;
constexpr std::uint32_t kMale = 0xC06000;
constexpr std::uint32_t kBa2 = 0xE03058;
constexpr std::uint32_t kMissing = 0xFF0090;  // as the texture tree shows a texture found nowhere

// The first rule of the list, row and column whose test holds gives the cell's colours.
constexpr CellRule kCellRules[] = {
    {DrawnList::CodeFileOther, 0, 0, Test::Always, {kLogOrange, kDrawWhite}, {kDrawWhite, kLogOrange}},
    {DrawnList::CodeFileOther, 0, 1, Test::Always, {kLogOrange, kLogBlack}, {kDrawWhite, kLogOrange}},
    {DrawnList::Records, -1, kColFormId, Test::FlagBit4, {kLogRed, kDrawWhite}, {kDrawWhite, kLogRed}},
    {DrawnList::Records, -1, kColEditorId, Test::Always, {kLogBlack, kDrawWhite}, {kDrawWhite, kLogOrange}},
    {DrawnList::Resources, -1, 0, Test::Missing, {kMissing, kDrawWhite}, {kDrawWhite, kMissing}},
    {DrawnList::Resources, -1, 1, Test::Missing, {kMissing, kDrawWhite}, {kDrawWhite, kMissing}},
    {DrawnList::Resources, -1, 2, Test::Missing, {kMissing, kDrawWhite}, {kDrawWhite, kMissing}},
    {DrawnList::Resources, -1, 3, Test::Missing, {kMissing, kDrawWhite}, {kDrawWhite, kMissing}},
    {DrawnList::Resources, -1, 4, Test::Missing, {kMissing, kDrawWhite}, {kDrawWhite, kMissing}},
    {DrawnList::Resources, -1, 0, Test::HasFemale, {kFemale, kDrawWhite}, {kDrawWhite, kFemale}},
    {DrawnList::Resources, -1, 0, Test::HasMale, {kMale, kDrawWhite}, {kDrawWhite, kMale}},
    {DrawnList::Resources, -1, 0, Test::Always, {kLogBlack, kDrawWhite}, {kDrawWhite, kLogOrange}},
    {DrawnList::Resources, -1, 1, Test::Always, {kLogBlack, kDrawWhite}, {kDrawWhite, kLogOrange}},
    {DrawnList::Resources, -1, 4, Test::EndsInBsa, {kLogGreen, kDrawWhite}, {kDrawWhite, kLogGreen}},
    {DrawnList::Resources, -1, 4, Test::EndsInBa2, {kBa2, kDrawWhite}, {kDrawWhite, kBa2}},
    {DrawnList::Resources, -1, 4, Test::Always, {kLogBlack, kDrawWhite}, {kDrawWhite, kLogOrange}},
};

bool EndsInAnyCase(std::u16string_view text, std::u16string_view end)
{
    if (text.size() < end.size())
        return false;
    // Only the last end.size() characters are compared, with ASCII capitals folded down, so end
    // must be lower case: "Textures.BSA" matches "bsa".
    text.remove_prefix(text.size() - end.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != end[i])
            return false;
    }
    return true;
}

// The hex digits of the "Flags" cell; anything unreadable counts as no flags.
std::uint32_t HexValue(std::u16string_view text)
{
    // Example: "1C" gives 0x1C, whose 0x4 bit is set; an empty cell gives 0, and a "0x" prefix
    // counts as unreadable.
    std::uint32_t value = 0;
    for (char16_t c : text) {
        int digit = c >= u'0' && c <= u'9' ? c - u'0'
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                             : -1;
        if (digit < 0)
            return 0;
        // With more than eight digits the high ones are shifted out, leaving the last eight.
        value = value << 4 | std::uint32_t(digit);
    }
    return value;
}

// FlagBit4 always reads the Flags column and Missing column 4, whatever column the rule is for, so
// there the rule's column picks only which cell gets coloured.
bool Holds(Test test, int column, const RowCellReader& cell)
{
    switch (test) {
    case Test::Always: return true;
    case Test::FlagBit4: return (HexValue(cell(kColFlags)) & 0x4) != 0;
    case Test::HasFemale: return cell(column).find(u"Female") != std::u16string::npos;
    case Test::HasMale: return cell(column).find(u"Male") != std::u16string::npos;
    case Test::EndsInBsa: return EndsInAnyCase(cell(column), u"bsa");
    case Test::EndsInBa2: return EndsInAnyCase(cell(column), u"ba2");
    case Test::Missing: return cell(4) == u"Null";
    }
    return false;
}

} // namespace

std::optional<DrawColours> RowStageColours(bool selected)
{
    // Unselected rows get no colours; selected ones get the same white-on-orange pair most rules
    // use.
    if (!selected)
        return std::nullopt;
    return DrawColours{kDrawWhite, kLogOrange};
}

bool WantsSubItemStage(DrawnList list)
{
    // Every list but CodeFileAuto asks for the per-cell drawing stage.
    return list != DrawnList::CodeFileAuto;
}

std::optional<DrawColours> CellColours(DrawnList list, int row, int column, bool selected, const RowCellReader& cell)
{
    // Order decides ties: the Missing rules come before HasFemale, HasMale and the Always rules,
    // so a file found nowhere takes the missing colour even when its name holds "Female". In
    // Resources, columns 2 and 3 have only Missing rules and otherwise get no colours.
    for (const CellRule& rule : kCellRules)
        if (rule.list == list && (rule.row < 0 || rule.row == row) && rule.column == column &&
            Holds(rule.test, column, cell))
            return selected ? rule.selected : rule.unselected;
    return std::nullopt;
}

std::optional<DrawColours> TreeNodeColours(const std::optional<DrawColours>& own, bool selected)
{
    if (!selected)
        return own;
    // When selected, the node's own text colour becomes the second colour behind white text; no
    // colour or black gives orange instead.
    std::uint32_t text = own ? own->text : kLogBlack;
    return DrawColours{kDrawWhite, text == kLogBlack ? kLogOrange : text};
}
