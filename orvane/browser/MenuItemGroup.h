// A run of items of a pop-up menu that are shown or hidden together by a mask. Menus cannot
// hide an item, so hidden ones are taken out and shown ones put back in their order, with
// the caption, radio style and check mark they had, after the item that stood before the
// run: other runs of the same menu may be out meanwhile.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

class MenuItemGroup {
public:
    // Remembers the items (ids in menu order, all present) and what stands before the first.
    void Capture(HMENU menu, const std::vector<int>& ids);
    [[nodiscard]] bool Captured(HMENU menu) const { return menu_ == menu && !items_.empty(); }
    // shown[i] for the i-th captured item.
    void Show(const std::vector<bool>& shown);

private:
    struct Item {
        int id = 0;
        std::wstring caption;
        UINT type = MFT_STRING;
        UINT state = 0;
    };
    // Takes the item's caption, style and state while it is in the menu.
    void Remember(Item& item) const;
    HMENU menu_ = nullptr;
    // The nearest item with a command id before the run (0: none) and how many positions
    // after it the run starts (separators between them stay put).
    UINT anchor_ = 0;
    int offset_ = 0;
    std::vector<Item> items_;
};
#endif
