/*
 * Sorts a list view's rows by the text of one column. It copies each row's column text and
 * original lParam into a vector, then puts each row's own index into its lParam. The LVM_SORTITEMS
 * comparison callback can then look up both rows' texts from the lParams it is given. After the
 * sort, each row gets its original lParam back from the copy.
 */
#include "ListViewSort.h"

#include "ListView.h"

#include <commctrl.h>

#include <vector>

namespace {

// One entry per row, stored at the row's index from before the sort.
struct SortRow {
    WideText text;  // terminated
    LPARAM data;    // the row's own lParam, given back after the sort
};

struct SortContext {
    const std::vector<SortRow>* rows;
    std::uint32_t parameter;
};

int LocaleTextOrder(const WideText& a, const WideText& b)
{
    return lstrcmpW(reinterpret_cast<const wchar_t*>(a.Units().data()),
                    reinterpret_cast<const wchar_t*>(b.Units().data()));
}

// lp1 and lp2 are the lParams that ListViewSortByColumn set to row indices, and context is the
// SortContext passed as the message's wParam.
int CALLBACK SortCompareThunk(LPARAM lp1, LPARAM lp2, LPARAM context)
{
    const auto& c = *reinterpret_cast<const SortContext*>(context);
    return CompareSortTexts((*c.rows)[std::size_t(lp1)].text, (*c.rows)[std::size_t(lp2)].text, c.parameter);
}

} // namespace

int CompareSortTexts(const WideText& a, const WideText& b, std::uint32_t parameter)
{
    return CompareSortTexts(a, b, parameter, LocaleTextOrder);
}

void ListViewSortByColumn(HWND list, int column, SortKind kind, bool descending)
{
    int n = ListViewGetItemCount(list);
    std::vector<SortRow> rows;
    rows.reserve(std::size_t(n));
    for (int r = 0; r < n; ++r) {
        rows.push_back({WideTerminated(ListViewGetItemText(list, r, column)),
                        ListViewGetItemParam(list, r)});
        ListViewSetItemParam(list, r, LPARAM(r));
    }
    SortContext context{&rows, std::uint32_t(kind) | (descending ? kSortDescending : 0)};
    SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(SortCompareThunk));
    // After the sort, row r's lParam is the index it had before. For example, a row that moved
    // from position 2 to position 0 reads 2 and gets rows[2].data back.
    for (int r = 0; r < n; ++r) {
        auto index = std::size_t(ListViewGetItemParam(list, r));
        if (index < rows.size())
            ListViewSetItemParam(list, r, rows[index].data);
    }
}
