/*
 * Keeps a run of menu items that can be hidden by deleting them and restored by reinserting them.
 * Capture records each item's look and the nearest command item before the run. Show refreshes
 * those records from items still in the menu, deletes the whole run, then inserts the shown ones
 * in order at the anchor's current position plus the stored offset. Capture must come before Show.
 */
#include "orvane/browser/MenuItemGroup.h"

namespace {

int PositionOf(HMENU menu, UINT id)
{
    for (int p = 0; p < GetMenuItemCount(menu); ++p)
        if (GetMenuItemID(menu, p) == id)
            return p;
    return -1;
}

// Separators have id 0 and submenus none (-1); neither marks a place.
bool IsCommand(UINT id)
{
    return id != 0 && id != UINT(-1);
}

} // namespace

void MenuItemGroup::Remember(Item& item) const
{
    wchar_t buffer[512]{};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    info.dwTypeData = buffer;
    info.cch = 512;
    if (!GetMenuItemInfoW(menu_, UINT(item.id), FALSE, &info))
        return;  // out of the menu: what was taken last stays
    item.caption = buffer;
    item.type = info.fType;
    item.state = info.fState;
}

void MenuItemGroup::Capture(HMENU menu, const std::vector<int>& ids)
{
    menu_ = menu;
    items_.clear();
    for (int id : ids) {
        items_.push_back(Item{id, {}, MFT_STRING, 0});
        Remember(items_.back());
    }
    int first = ids.empty() ? -1 : PositionOf(menu, UINT(ids.front()));
    anchor_ = 0;
    offset_ = first < 0 ? 0 : first;
    // Walks back from the run. For example, with the run at position 5, a separator at 4 and a
    // command at 3, the anchor is that command and the offset is 2, so the separator stays between
    // them.
    for (int p = first - 1; p >= 0; --p)
        if (UINT id = GetMenuItemID(menu, p); IsCommand(id)) {
            anchor_ = id;
            offset_ = first - p;
            break;
        }
}

void MenuItemGroup::Show(const std::vector<bool>& shown)
{
    for (Item& item : items_) {
        // Re-reading first keeps a check mark or caption changed while the item was shown.
        Remember(item);
        DeleteMenu(menu_, UINT(item.id), MF_BYCOMMAND);  // FALSE when already out
    }
    int position = offset_;
    // With no anchor, the offset is an absolute position.
    if (anchor_ != 0)
        position += PositionOf(menu_, anchor_);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i >= shown.size() || !shown[i])
            continue;
        Item& item = items_[i];
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        // A separator (one with an id goes in and out with its run) takes no caption.
        const bool separator = (item.type & MFT_SEPARATOR) != 0;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | (separator ? 0 : MIIM_STRING);
        info.fType = item.type;
        info.fState = item.state;
        info.wID = UINT(item.id);
        info.dwTypeData = separator ? nullptr : item.caption.data();
        InsertMenuItemW(menu_, UINT(position++), TRUE, &info);
    }
}
