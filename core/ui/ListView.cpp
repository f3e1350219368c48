/*
 * Free functions that drive a list-view control only through window messages and keep no state of
 * their own. Where a row is optional, RowOrMark substitutes the control's selection mark, so reads
 * and writes act on the marked row. ApplyFields turns each given member of ListViewItemFields into
 * its mask bit and value, and both insert and set share it. Row positions come from
 * LVM_GETITEMPOSITION, and ListViewShowRowAt builds on ListViewRowTop to scroll by pixels.
 */
#include "ListView.h"

#include <algorithm>
#include <vector>

namespace {

// Text longer than these 32768 UTF-16 units is cut to the buffer by the control.
constexpr int kTextBufferUnits = 32768;

// An absent row becomes the selection mark, which is -1 when no row is marked.
int RowOrMark(HWND list, std::optional<int> row) { return row ? *row : ListViewGetSelectionMark(list); }

void ApplyFields(LVITEMW& item, const ListViewItemFields& f)
{
    if (f.image) {
        item.mask |= LVIF_IMAGE;
        item.iImage = *f.image;
    }
    if (f.stateImage) {
        item.mask |= LVIF_STATE;
        // Only the state-image bits are masked, so selection and focus bits stay as they are.
        // INDEXTOSTATEIMAGEMASK shifts the index into bits 12 to 15, so 2 becomes 0x2000.
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(*f.stateImage);
    }
    if (f.indent) {
        item.mask |= LVIF_INDENT;
        item.iIndent = *f.indent;
    }
    if (f.lParam) {
        item.mask |= LVIF_PARAM;
        item.lParam = *f.lParam;
    }
    if (f.groupId) {
        item.mask |= LVIF_GROUPID;
        item.iGroupId = *f.groupId;
    }
}

} // namespace

WideText ListViewGetItemText(HWND list, std::optional<int> row, int column)
{
    std::vector<wchar_t> buffer(kTextBufferUnits);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = RowOrMark(list, row);
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = kTextBufferUnits;
    // A failed message returns an empty WideText.
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return {};
    // The control may point pszText at its own copy instead of filling the buffer.
    const wchar_t* text = item.pszText ? item.pszText : L"";
    return WideText::FromWide(text);
}

int ListViewGetSelectionMark(HWND list) { return int(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0)); }

int ListViewSetSelectionMark(HWND list, int row) { return int(SendMessageW(list, LVM_SETSELECTIONMARK, 0, row)); }

bool ListViewMarkOnlySelected(HWND list)
{
    // Zero or several selected rows leave the mark as it was.
    if (SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) != 1)
        return false;
    // Searching from -1 starts before the first row, so this finds the lowest selected row.
    const int row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (row < 0)
        return false;
    ListViewSetSelectionMark(list, row);
    return true;
}

bool ListViewMarkNewSelection(HWND list, const NMLISTVIEW& change)
{
    // A range picked with Shift keeps its first row as the mark. A plain click in a range
    // leaves its row selected and takes the others away one by one: the last of those leaves
    // the one row.
    if (!(change.uChanged & LVIF_STATE) || !((change.uNewState ^ change.uOldState) & LVIS_SELECTED))
        return false;
    // Reached only when the selected bit flipped. Focus-only and other state changes returned
    // false above.
    return ListViewMarkOnlySelected(list);
}

int ListViewGetItemCount(HWND list) { return int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

void ListViewClear(HWND list)
{
    SendMessageW(list, LVM_REMOVEALLGROUPS, 0, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
}

int ListViewInsertItem(HWND list, const WideText& text, std::optional<int> index, const ListViewItemFields& fields)
{
    std::wstring copy = text.WStr();
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE | LVIF_INDENT | LVIF_DI_SETITEM;
    // Absent or -1 uses the item count as the index, which appends at the end.
    item.iItem = (!index || *index == -1) ? ListViewGetItemCount(list) : *index;
    item.pszText = copy.data();
    item.cchTextMax = WideLength(text);
    // The mask includes state, indent and lParam in every case, so fields left out are sent as the
    // zero-initialised 0.
    item.iImage = -1;
    ApplyFields(item, fields);
    // The index the control actually used, which can differ from the one asked for, or -1 on
    // failure.
    auto row = int(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // A check-box list starts every new row unchecked whatever the insert asked for.
    if (row != -1 && fields.stateImage)
        SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    return row;
}

bool ListViewSetItem(HWND list, std::optional<int> row, int column, const std::optional<WideText>& text,
                     const ListViewItemFields& fields)
{
    // The copy must outlive the message, because pszText points into it.
    std::wstring copy = text ? text->WStr() : std::wstring();
    LVITEMW item{};
    // The mask starts at 0, so only the text (when given) and the given fields are sent.
    item.iItem = RowOrMark(list, row);
    item.iSubItem = column;
    if (text) {
        item.mask |= LVIF_TEXT;
        item.pszText = copy.data();
        item.cchTextMax = WideLength(*text);
    }
    ApplyFields(item, fields);
    return SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

bool ListViewSetItemText(HWND list, std::optional<int> row, int column, const WideText& text)
{
    return ListViewSetItem(list, row, column, text);
}

bool ListViewSetItemParam(HWND list, int row, LPARAM value)
{
    // Column 0 and no text: only the lParam bit is set.
    return ListViewSetItem(list, row, 0, std::nullopt, {.lParam = value});
}

LPARAM ListViewGetItemParam(HWND list, int row)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // 0 when the row cannot be read, the same value as a stored 0.
    return SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
}

int ListViewGetCheckState(HWND list, int row)
{
    auto state = UINT(SendMessageW(list, LVM_GETITEMSTATE, WPARAM(row), LVIS_STATEIMAGEMASK));
    // The state image index sits in bits 12 to 15: a state of 0x2000 gives 2, checked in a
    // check-box list.
    return int((state & LVIS_STATEIMAGEMASK) >> 12);
}

bool SetListViewRowSelected(HWND list, std::optional<int> row, bool select)
{
    LVITEMW item{};
    item.mask = LVIF_STATE;
    item.stateMask = LVIS_SELECTED;
    item.state = select ? LVIS_SELECTED : 0;
    // WPARAM -1 applies the state to every row.
    return SendMessageW(list, LVM_SETITEMSTATE, row ? WPARAM(*row) : WPARAM(-1), reinterpret_cast<LPARAM>(&item)) != 0;
}

bool ListViewEnsureVisible(HWND list, int row, bool partialOk)
{
    return SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(row), partialOk ? TRUE : FALSE) != 0;
}

void ListViewShowRowAt(HWND list, int row, int slot)
{
    const int rows = ListViewGetItemCount(list);
    const int perPage = int(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // Example: 100 rows with 20 per page. Row 50 at slot 3 gives top 47, row 2 at slot 5 clamps to
    // 0, and row 99 at slot 0 clamps to 80, the last full page.
    const int top = std::clamp(row - slot, 0, std::max(0, rows - perPage));
    const int now = int(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    // Pitch is the pixel gap between the tops of the first two rows.
    const int pitch = ListViewRowTop(list, 1) - ListViewRowTop(list, 0);
    // A report view scrolls by whole rows; the pixels are rounded to them.
    if (top != now && pitch > 0)
        SendMessageW(list, LVM_SCROLL, 0, LPARAM((top - now) * pitch));
    // Afterwards the row itself is made fully visible, in case the scroll fell short.
    ListViewEnsureVisible(list, row, false);
}

int ListViewInsertColumn(HWND list, const WideText& title, const ListViewColumnOptions& options)
{
    std::wstring copy = title.WStr();
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    // The caller's format and LVCFMT_BITMAP_ON_RIGHT are or-ed together.
    column.fmt = options.format.value_or(0) | (options.bitmapOnRight ? LVCFMT_BITMAP_ON_RIGHT : 0);
    column.cx = options.width.value_or(50);
    column.pszText = copy.data();
    column.cchTextMax = WideLength(title);
    if (options.subItem) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = *options.subItem;
    }
    // An image of -1 counts as no image, and the bit is left out.
    if (options.image && *options.image != -1) {
        column.mask |= LVCF_IMAGE;
        column.iImage = *options.image;
    }
    // Absent or -1 inserts after the last column, which is counted through the header control.
    int index = (!options.index || *options.index == -1) ? ListViewColumnCount(list) : *options.index;
    return int(SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(index), reinterpret_cast<LPARAM>(&column)));
}

bool ListViewSetColumnOrder(HWND list, int column, int position)
{
    LVCOLUMNW c{};
    c.mask = LVCF_ORDER;
    c.iOrder = position;
    return SendMessageW(list, LVM_SETCOLUMNW, WPARAM(column), reinterpret_cast<LPARAM>(&c)) != 0;
}

int ListViewColumnCount(HWND list)
{
    auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // A list without a header control counts as 0 columns.
    return header ? int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int ListViewGetColumnWidth(HWND list, int column) { return int(SendMessageW(list, LVM_GETCOLUMNWIDTH, WPARAM(column), 0)); }

bool ListViewSetColumnWidth(HWND list, int column, std::optional<int> width)
{
    // The width goes in the low word; with no width, LVSCW_AUTOSIZE is sent instead.
    return SendMessageW(list, LVM_SETCOLUMNWIDTH, WPARAM(column), MAKELPARAM(width.value_or(LVSCW_AUTOSIZE), 0)) != 0;
}

int ListViewFirstRowTop(HWND list)
{
    POINT p{};
    // The result is not checked: with no rows p stays at its zero start.
    SendMessageW(list, LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&p));
    return p.y;
}

int ListViewRowTop(HWND list, int n)
{
    POINT first{};
    POINT second{};
    SendMessageW(list, LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&first));
    int pitch = 0;
    // With a second row, pitch is the gap between the tops: 24 and 41 give 17.
    if (SendMessageW(list, LVM_GETITEMPOSITION, 1, reinterpret_cast<LPARAM>(&second))) {
        pitch = second.y - first.y;
    } else {
        // One row only: its own height is the pitch (a missing second row must not read as y 0).
        RECT r{};
        // LVIR_BOUNDS goes in left to choose which rectangle LVM_GETITEMRECT returns.
        r.left = LVIR_BOUNDS;
        if (SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)))
            pitch = r.bottom - r.top;
    }
    // n can be any number, past the end or negative: a first top of 24 with pitch 17 puts row 5 at
    // 109. With no row at all, pitch stays 0 and every n gives the first top.
    return first.y + n * pitch;
}
