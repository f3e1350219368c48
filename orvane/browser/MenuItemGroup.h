// A run of items of a pop-up menu that are shown or hidden together by a mask. Menus cannot
// hide an item, so hidden ones are taken out and shown ones put back in their order.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

class MenuItemGroup {
public:
    // Remembers the items (ids in menu order, all present) and where the first one sits.
    void Capture(HMENU menu, const std::vector<int>& ids);
    [[nodiscard]] bool Captured(HMENU menu) const { return menu_ == menu && !items_.empty(); }
    // shown[i] for the i-th captured item.
    void Show(const std::vector<bool>& shown);

private:
    struct Item {
        int id = 0;
        std::wstring caption;
    };
    HMENU menu_ = nullptr;
    int first_ = 0;
    std::vector<Item> items_;
};
#endif
