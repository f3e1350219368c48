// What a record list shows: an ordered selection of the rows of the last scan. The list
// controls are virtual and ask the view for cell texts; sorting, the type tabs and held-back
// rows only reorder or pick row numbers, so a million rows are never copied or inserted one
// by one.
#pragma once

#include "orvane/browser/RecordRows.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Every row of the last scan, in reading order (RecordList's model).
extern std::vector<RecordRow> gRecordRows;

class RecordView {
public:
    [[nodiscard]] std::int32_t Count() const { return std::int32_t(order_.size()); }
    // Row i of the view (0-based, within Count()).
    [[nodiscard]] const RecordRow& Row(std::int32_t i) const { return gRecordRows[order_[std::size_t(i)]]; }
    [[nodiscard]] std::uint32_t RowNumber(std::int32_t i) const { return order_[std::size_t(i)]; }
    [[nodiscard]] std::u16string Cell(std::int32_t i, std::int32_t column) const { return RecordCellText(Row(i), column); }
    [[nodiscard]] const std::vector<std::uint32_t>& Order() const { return order_; }
    void SetOrder(std::vector<std::uint32_t> order) { order_ = std::move(order); }
    void Clear() { order_.clear(); }
    // Every row of gRecordRows in reading order.
    void ShowAll();
    // The rows of one type in reading order.
    void ShowType(std::string_view type);
    void Append(std::uint32_t rowNumber) { order_.push_back(rowNumber); }
    void Erase(std::int32_t i) { order_.erase(order_.begin() + i); }
    // Stable sort by a column; numeric compares the cells as decimal numbers.
    void Sort(std::int32_t column, bool ascending, bool numeric);

private:
    std::vector<std::uint32_t> order_;
};
