/*
 * Implements the tree-view wrappers as single TVM_ messages to the control. Walking goes through
 * NextItem with a TVGN_ relation, item fields are read through GetItem with a mask naming the one
 * field wanted, and a failed read yields 0 or empty text. TreeViewItemFromPoint builds on
 * TreeViewGetLastVisible, TreeViewGetPreviousVisible and TreeViewGetItemRect, testing the visible
 * rows from the bottom up.
 */
#include "TreeView.h"

#include "core/text/CodePage.h"

#include <cstring>

namespace {

// Room for 260 characters and the terminating null; longer item texts come back cut to 260.
constexpr int kTextBufferUnits = 261;

// Absent and unknown numbers, such as 0 or 5, fall to TVI_LAST; kTreeRoot gives TVI_ROOT as the
// insert-after handle.
HTREEITEM InsertAfter(std::optional<int> position)
{
    switch (position.value_or(kTreeLast)) {
    case kTreeRoot:
        return TVI_ROOT;
    case kTreeFirst:
        return TVI_FIRST;
    case kTreeSort:
        return TVI_SORT;
    default:
        return TVI_LAST;
    }
}

// The control answers nullptr when no item stands in that relation, which ends the callers' walks.
HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

bool GetItem(HWND tree, TVITEMW& item) { return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0; }

} // namespace

HTREEITEM TreeViewInsertItem(HWND tree, HTREEITEM parent, const WideText& text, const TreeViewInsertOptions& options)
{
    // The text is copied because pszText takes a writable pointer; the copy lives until the send
    // returns.
    std::wstring copy = text.WStr();
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = InsertAfter(options.position);
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE;
    insert.item.pszText = copy.data();
    insert.item.iImage = options.image.value_or(-1);
    // Without a selected image the item shows its normal image when selected: image 3 alone gives
    // 3 for both.
    insert.item.iSelectedImage = options.selectedImage.value_or(insert.item.iImage);
    insert.item.lParam = options.lParam;
    // Without hasChildren the mask leaves cChildren out and the control decides from the children
    // it really has.
    if (options.hasChildren) {
        insert.item.mask |= TVIF_CHILDREN;
        insert.item.cChildren = *options.hasChildren ? 1 : 0;
    }
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

bool TreeViewDeleteItem(HWND tree, HTREEITEM item)
{
    return SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0;
}

HTREEITEM TreeViewGetRoot(HWND tree) { return NextItem(tree, nullptr, TVGN_ROOT); }
HTREEITEM TreeViewGetChild(HWND tree, HTREEITEM item) { return NextItem(tree, item, TVGN_CHILD); }
HTREEITEM TreeViewGetParent(HWND tree, HTREEITEM item) { return NextItem(tree, item, TVGN_PARENT); }
HTREEITEM TreeViewGetSelection(HWND tree) { return NextItem(tree, nullptr, TVGN_CARET); }
HTREEITEM TreeViewGetLastVisible(HWND tree) { return NextItem(tree, nullptr, TVGN_LASTVISIBLE); }
HTREEITEM TreeViewGetPreviousVisible(HWND tree, HTREEITEM item) { return NextItem(tree, item, TVGN_PREVIOUSVISIBLE); }

bool TreeViewExpand(HWND tree, HTREEITEM item)
{
    return SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item)) != 0;
}

bool TreeViewSelectItem(HWND tree, HTREEITEM item)
{
    return SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0;
}

LPARAM TreeViewGetItemParam(HWND tree, HTREEITEM item)
{
    TVITEMW i{};
    i.mask = TVIF_PARAM;
    i.hItem = item;
    // A stored 0 and a failed read both give 0.
    return GetItem(tree, i) ? i.lParam : 0;
}

int TreeViewGetItemHasChildren(HWND tree, HTREEITEM item)
{
    TVITEMW i{};
    i.mask = TVIF_CHILDREN;
    i.hItem = item;
    return GetItem(tree, i) ? i.cChildren : 0;
}

WideText TreeViewGetItemTextW(HWND tree, HTREEITEM item, bool bare)
{
    wchar_t buffer[kTextBufferUnits] = {};
    TVITEMW i{};
    i.mask = TVIF_TEXT;
    i.hItem = item;
    i.pszText = buffer;
    i.cchTextMax = kTextBufferUnits;
    if (!GetItem(tree, i))
        return WideText(u"", bare);
    // Reads i.pszText rather than buffer, so a pointer the control substitutes is followed; a null
    // one reads as empty.
    return WideText::FromWide(i.pszText ? i.pszText : L"", bare);
}

std::string TreeViewGetItemTextA(HWND tree, HTREEITEM item)
{
    // Code page 0 is the system's ANSI code page; the text is read with bare set to true before it
    // is converted.
    return WideToCodePage(TreeViewGetItemTextW(tree, item, true), 0);
}

bool TreeViewGetItemRect(HWND tree, HTREEITEM item, RECT& rect, bool textOnly)
{
    // The message takes the item handle in the rectangle it fills.
    std::memcpy(&rect, &item, sizeof item);
    return SendMessageW(tree, TVM_GETITEMRECT, textOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(&rect)) != 0;
}

TreeViewHit TreeViewItemFromPoint(HWND tree, int x, int y, bool textOnly)
{
    // The walk runs bottom up, so where two rows share an edge line the lower row is tested first
    // and wins.
    for (HTREEITEM item = TreeViewGetLastVisible(tree); item; item = TreeViewGetPreviousVisible(tree, item)) {
        RECT r{};
        // An item without a rectangle is out of view; the rows above it may still hold the point.
        if (!TreeViewGetItemRect(tree, item, r, textOnly))
            continue;
        // Edges count as inside. lowerHalf compares the offset from the top with half the height:
        // a row from 0 to 16 has half 8, so y 8 is in the lower half and y 7 in the upper.
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return {item, int(r.top), int(r.bottom), y - r.top >= ((r.bottom - r.top) >> 1)};
    }
    // No visible row holds the point: item is nullptr and the rest zero.
    return {};
}
