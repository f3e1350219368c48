// Sorting a list view's rows by the text of one column.
#pragma once
#ifdef _WIN32
#include "SortCompare.h"

#include <windows.h>

// Reorders the rows by (column) with the kind's comparison. Each row keeps its own lParam:
// the sort borrows the lParams for its text copies and gives every row its value back.
void ListViewSortByColumn(HWND list, int column, SortKind kind, bool descending);

// The comparison with the user-locale text order (lstrcmpW) for kSortText.
[[nodiscard]] int CompareSortTexts(const WideText& a, const WideText& b, std::uint32_t parameter);
#endif
