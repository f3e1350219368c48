// The colours the main window draws its custom-drawn lists and trees in: a selected row or
// node in white on its own text colour (orange where that is black), and a few cells of
// the code file, record and resource lists coloured by what they hold. Portable: the
// window side asks with the row, column, selection and a reader of the row's cells.
#pragma once

#include "core/text/LogColours.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// COLORREF order (0x00BBGGRR); the others are the log's.
inline constexpr std::uint32_t kDrawWhite = 0xFFFFFF;

enum class DrawnList {
    CodeFileAuto,   // CodeFileAutoList
    CodeFileOther,  // CodeFileOtherList
    Records,        // RecordList and TypeRecordList
    Resources,      // the detail panel's resource list
};

struct DrawColours {
    std::uint32_t text = 0;
    std::uint32_t background = 0;
    friend bool operator==(const DrawColours&, const DrawColours&) = default;
};

// Row stage: a selected row is white on orange; an unselected one keeps the list's colours.
[[nodiscard]] std::optional<DrawColours> RowStageColours(bool selected);
// Whether the list asks for its cells one by one after the row stage.
[[nodiscard]] bool WantsSubItemStage(DrawnList list);

// Text of a cell of the row being drawn, by column.
using RowCellReader = std::function<std::u16string(int column)>;
// Sub-item stage: the colours of one cell, or nullopt when the cell keeps the row's.
[[nodiscard]] std::optional<DrawColours> CellColours(DrawnList list, int row, int column, bool selected,
                                                     const RowCellReader& cell);

// A tree node: its own colours when it has any and is not selected; the selected node is
// white on its text colour, or on orange when it has none or that colour is black.
[[nodiscard]] std::optional<DrawColours> TreeNodeColours(const std::optional<DrawColours>& own, bool selected);
