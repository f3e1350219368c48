/*
 * Fills and sorts a RecordView's order_, a list of row numbers into gRecordRows, which is defined
 * here. ShowAll and ShowType rebuild that list from the store, and Sort only permutes it, so
 * stored rows never move.
 */
#include "orvane/browser/RecordView.h"

#include "core/ui/SortCompare.h"

#include <algorithm>
#include <numeric>

RecordRowStore gRecordRows;

void RecordView::ShowAll()
{
    order_.resize(gRecordRows.size());
    // Row numbers 0 .. size-1 in reading order; for example, 3 rows give {0, 1, 2}.
    std::iota(order_.begin(), order_.end(), 0u);
}

void RecordView::ShowType(std::string_view type)
{
    // Scans every stored row and keeps exact type matches in reading order.
    order_.clear();
    for (std::size_t i = 0; i < gRecordRows.size(); ++i)
        if (gRecordRows[i].type == type)
            order_.push_back(std::uint32_t(i));
}

void RecordView::Sort(std::int32_t column, bool ascending, bool numeric)
{
    // Cells are formed once per row, not once per comparison.
    std::vector<std::pair<std::u16string, std::uint32_t>> keyed;
    keyed.reserve(order_.size());
    for (std::uint32_t n : order_)
        keyed.emplace_back(RecordCellText(gRecordRows[n], column), n);
    auto less = [&](const auto& a, const auto& b) {
        if (numeric)
            return ParseInt64Wide(a.first) < ParseInt64Wide(b.first);
        return a.first < b.first;
    };
    // Descending order swaps the arguments rather than reversing the result, so with stable_sort
    // equal cells keep reading order in both directions.
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(), less);
    else
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return less(b, a); });
    // Writes the row numbers back in sorted order. The count is unchanged.
    for (std::size_t i = 0; i < keyed.size(); ++i)
        order_[i] = keyed[i].second;
}
