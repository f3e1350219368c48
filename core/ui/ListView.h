// Thin wrappers over report-style list-view controls: one or two messages each, texts as
// WideText through the wide messages. Rows and columns are 0-based as the control counts
// them; an absent row means the control's selection mark.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>

// The optional parts of a new or changed row; only what is given is sent.
struct ListViewItemFields {
    std::optional<int> image{};
    std::optional<int> stateImage{};  // check-box lists: 1 unchecked, 2 checked
    std::optional<int> indent{};
    std::optional<LPARAM> lParam{};
    std::optional<int> groupId{};
};

struct ListViewColumnOptions {
    std::optional<int> index{};  // absent or -1: after the last column
    std::optional<int> width{};  // 50
    std::optional<int> format{}; // 0
    std::optional<int> image{};
    bool bitmapOnRight = false;
    std::optional<int> subItem{};
};

// Empty storage (not an empty text) when the control cannot give the cell.
[[nodiscard]] WideText ListViewGetItemText(HWND list, std::optional<int> row, int column);
[[nodiscard]] int ListViewGetSelectionMark(HWND list);
int ListViewSetSelectionMark(HWND list, int row);
// When exactly one row is selected, makes it the selection mark and returns true.
bool ListViewMarkOnlySelected(HWND list);
// On LVN_ITEMCHANGED of a selection: when it leaves one row selected (the row it names, or the
// one row a deselection left), makes that row the selection mark and returns true. A click or
// a key moves the mark only once the notification has returned (wine does so), so a handler
// that reads the mark would see the row before.
bool ListViewMarkNewSelection(HWND list, const NMLISTVIEW& change);
[[nodiscard]] int ListViewGetItemCount(HWND list);
void ListViewClear(HWND list);
// index absent or -1 appends. Image -1 and indent and lParam 0 when not given.
int ListViewInsertItem(HWND list, const WideText& text, std::optional<int> index = std::nullopt,
                       const ListViewItemFields& fields = {});
bool ListViewSetItem(HWND list, std::optional<int> row, int column, const std::optional<WideText>& text,
                     const ListViewItemFields& fields = {});
bool ListViewSetItemText(HWND list, std::optional<int> row, int column, const WideText& text);
bool ListViewSetItemParam(HWND list, int row, LPARAM value);
[[nodiscard]] LPARAM ListViewGetItemParam(HWND list, int row);
[[nodiscard]] int ListViewGetCheckState(HWND list, int row);
// No row: every row.
bool SetListViewRowSelected(HWND list, std::optional<int> row = std::nullopt, bool select = true);
bool ListViewEnsureVisible(HWND list, int row, bool partialOk = true);
// Scrolls so that row is the slot-th row in view (0: the first), or as near as the list scrolls.
void ListViewShowRowAt(HWND list, int row, int slot);
int ListViewInsertColumn(HWND list, const WideText& title, const ListViewColumnOptions& options = {});
bool ListViewSetColumnOrder(HWND list, int column, int position);
[[nodiscard]] int ListViewColumnCount(HWND list);
[[nodiscard]] int ListViewGetColumnWidth(HWND list, int column);
// No width: sized to the column's contents.
bool ListViewSetColumnWidth(HWND list, int column, std::optional<int> width = std::nullopt);
[[nodiscard]] int ListViewFirstRowTop(HWND list);
// The top of row n from the pitch of the first rows, also for rows that do not exist.
[[nodiscard]] int ListViewRowTop(HWND list, int n);
#endif
