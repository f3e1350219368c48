// Thin wrappers over tree-view controls: insert, walk, read, select and hit-test items.
// An item handle of nullptr means none.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>

// Insert positions as the callers number them; any other number means kTreeLast.
enum TreeInsertPosition { kTreeRoot = 1, kTreeFirst = 2, kTreeLast = 3, kTreeSort = 4 };

struct TreeViewInsertOptions {
    std::optional<int> image{};          // -1
    std::optional<int> selectedImage{};  // the image
    LPARAM lParam = 0;
    std::optional<int> position{};       // kTreeLast
    // Whether the item shows an expand button before its children are inserted (as the
    // control finds).
    std::optional<bool> hasChildren{};
};

HTREEITEM TreeViewInsertItem(HWND tree, HTREEITEM parent, const WideText& text,
                             const TreeViewInsertOptions& options = {});
bool TreeViewDeleteItem(HWND tree, HTREEITEM item);
[[nodiscard]] HTREEITEM TreeViewGetRoot(HWND tree);
[[nodiscard]] HTREEITEM TreeViewGetChild(HWND tree, HTREEITEM item);
[[nodiscard]] HTREEITEM TreeViewGetParent(HWND tree, HTREEITEM item);
[[nodiscard]] HTREEITEM TreeViewGetSelection(HWND tree);
[[nodiscard]] HTREEITEM TreeViewGetLastVisible(HWND tree);
[[nodiscard]] HTREEITEM TreeViewGetPreviousVisible(HWND tree, HTREEITEM item);
bool TreeViewExpand(HWND tree, HTREEITEM item);
bool TreeViewSelectItem(HWND tree, HTREEITEM item);
[[nodiscard]] LPARAM TreeViewGetItemParam(HWND tree, HTREEITEM item);
[[nodiscard]] int TreeViewGetItemHasChildren(HWND tree, HTREEITEM item);
// At most 260 characters (the control cuts longer texts).
[[nodiscard]] WideText TreeViewGetItemTextW(HWND tree, HTREEITEM item, bool bare);
// The same text in the system code page.
[[nodiscard]] std::string TreeViewGetItemTextA(HWND tree, HTREEITEM item);
// False when the item is not shown; the label only when textOnly.
bool TreeViewGetItemRect(HWND tree, HTREEITEM item, RECT& rect, bool textOnly);

struct TreeViewHit {
    HTREEITEM item = nullptr;  // nullptr when no row holds the point
    int top = 0;
    int bottom = 0;
    bool lowerHalf = false;    // the point lies in the lower half of the row, middle line included
};
// Edges count as inside; a point on the line two rows share belongs to the lower row.
[[nodiscard]] TreeViewHit TreeViewItemFromPoint(HWND tree, int x, int y, bool textOnly);
#endif
