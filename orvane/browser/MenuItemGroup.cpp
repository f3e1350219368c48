#include "orvane/browser/MenuItemGroup.h"

#include <algorithm>

void MenuItemGroup::Capture(HMENU menu, const std::vector<int>& ids)
{
    menu_ = menu;
    items_.clear();
    first_ = -1;
    for (int id : ids) {
        wchar_t buffer[512]{};
        GetMenuStringW(menu, UINT(id), buffer, 512, MF_BYCOMMAND);
        items_.push_back({id, buffer});
        for (int p = 0; first_ < 0 && p < GetMenuItemCount(menu); ++p)
            if (int(GetMenuItemID(menu, p)) == id)
                first_ = p;
    }
    first_ = std::max(first_, 0);
}

void MenuItemGroup::Show(const std::vector<bool>& shown)
{
    for (const Item& item : items_)
        DeleteMenu(menu_, UINT(item.id), MF_BYCOMMAND);  // FALSE when already out
    int position = first_;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (i < shown.size() && shown[i])
            InsertMenuW(menu_, UINT(position++), MF_BYPOSITION | MF_STRING, UINT_PTR(items_[i].id), items_[i].caption.c_str());
}
