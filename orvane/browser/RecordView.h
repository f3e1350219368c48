// What a record list shows: an ordered selection of the rows of the last scan. The list
// controls are virtual and ask the view for cell texts; sorting, the type tabs and held-back
// rows only reorder or pick row numbers, so a million rows are never copied or inserted one
// by one.
#pragma once

#include "orvane/browser/RecordRows.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

// Rows kept in chunks of the size of the scan's batches: a full batch becomes a chunk as
// it is, so a million rows are neither moved nor copied on their way into the list, and a
// row once stored never moves.
class RecordRowStore {
public:
    static constexpr std::size_t kChunk = 4096;
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    RecordRow& operator[](std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    const RecordRow& operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
    void Append(std::vector<RecordRow> rows)
    {
        if (rows.size() == kChunk && size_ % kChunk == 0) {
            chunks_.push_back(std::move(rows));
            size_ += kChunk;
            return;
        }
        for (std::size_t at = 0; at < rows.size();) {
            if (size_ % kChunk == 0) {
                chunks_.emplace_back();
                chunks_.back().reserve(kChunk);  // never grows past it, so rows stay put
            }
            std::vector<RecordRow>& last = chunks_.back();
            std::size_t n = std::min(kChunk - last.size(), rows.size() - at);
            std::move(rows.begin() + std::ptrdiff_t(at), rows.begin() + std::ptrdiff_t(at + n), std::back_inserter(last));
            at += n;
            size_ += n;
        }
    }
    void clear()
    {
        chunks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::vector<RecordRow>> chunks_;
    std::size_t size_ = 0;
};

// Every row of the last scan, in reading order (RecordList's model).
extern RecordRowStore gRecordRows;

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
