// A non-owning value over one Windows menu handle: creating, filling, showing and querying a
// menu by command id or, in the ...At forms, by 0-based position. Copies share the handle;
// neither destroying an object nor a copy destroys the menu (only DestroyMenu does).
// A forms take and give text in the system ANSI code page, W forms UTF-16.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// Screen coordinates of the cursor; (0, 0) when they cannot be read.
[[nodiscard]] POINT CursorPosition();

// Each true flag adds its MF_ bit to a text item; all false gives a plain, enabled, unchecked
// item.
struct MenuItemFlags {
    bool checked = false;
    bool disabled = false;
    bool grayed = false;
};

class Win32Menu {
public:
    Win32Menu() = default;
    // Wraps an existing handle as it is, with no null check and no ownership.
    explicit Win32Menu(HMENU handle) : handle_(handle) {}

    // Destroys the menu and its submenus and then holds no handle; other copies still hold the
    // destroyed one.
    void DestroyMenu();
    // These replace any held handle without destroying it and return the new one, or null on
    // failure.
    HMENU CreateMenuBar();
    HMENU CreatePopup();
    HMENU UseSystemMenu(HWND window, bool revert);
    [[nodiscard]] HMENU Handle() const { return handle_; }
    // Stores the handle only while none is held; true when one was stored and it is not 0.
    bool Attach(HMENU handle);
    // Same as copying: both objects refer to one menu.
    [[nodiscard]] Win32Menu Copy() const { return *this; }

    // The submenu must already hold a handle, which becomes the new item's id.
    bool AppendSubmenuA(const Win32Menu& submenu, std::string_view text);
    bool AppendSubmenuW(const Win32Menu& submenu, const WideText& text);
    bool InsertSubmenuA(const Win32Menu& submenu, std::string_view text, std::optional<UINT> position = std::nullopt);
    bool InsertSubmenuW(const Win32Menu& submenu, const WideText& text, std::optional<UINT> position = std::nullopt);
    // Meant for a menu bar; the window's bar is repainted after the change.
    bool SetWindowMenu(HWND window);
    bool SetBackground(HBRUSH brush);
    bool SetBackgroundBrush(HBRUSH brush) { return SetBackground(brush); }
    // Null when the item at that position opens no submenu.
    [[nodiscard]] HMENU SubmenuHandle(int position) const;
    [[nodiscard]] Win32Menu Submenu(int position) const;
    // (UINT)-1 for an item that opens a submenu or a position with no item.
    [[nodiscard]] UINT ItemId(int position) const;

    bool AppendItemA(std::string_view text, UINT_PTR id, MenuItemFlags flags = {});
    bool AppendItemW(const WideText& text, UINT_PTR id, MenuItemFlags flags = {});
    bool AppendSeparatorA();
    bool AppendSeparatorW();
    bool AppendBitmapA(HBITMAP bitmap, UINT_PTR id);
    bool AppendBitmapW(HBITMAP bitmap, UINT_PTR id);
    // Inserts before the item now at position, which moves down by one.
    bool InsertItemA(std::string_view text, UINT position, UINT_PTR id, MenuItemFlags flags = {});
    bool InsertItemW(const WideText& text, UINT position, UINT_PTR id, MenuItemFlags flags = {});
    bool InsertSeparatorA(UINT position);
    bool InsertSeparatorW(UINT position);
    bool InsertBitmapA(HBITMAP bitmap, UINT position, UINT_PTR id);
    bool InsertBitmapW(HBITMAP bitmap, UINT position, UINT_PTR id);

    // first, last and item are command ids here and positions in the At form.
    bool CheckRadioItem(UINT first, UINT last, UINT item);
    bool CheckRadioItemAt(UINT first, UINT last, UINT item);
    // Missing coordinates come from the cursor; flags 0 sends the chosen item to the owner
    // as WM_COMMAND.
    bool TrackPopup(HWND owner, std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt,
                    UINT flags = 0);

    // Empty when the item has no text or does not exist.
    [[nodiscard]] std::string ItemTextA(UINT id) const;
    [[nodiscard]] std::string ItemTextAAt(UINT position) const;
    [[nodiscard]] WideText ItemTextW(UINT id) const;
    [[nodiscard]] WideText ItemTextWAt(UINT position) const;
    [[nodiscard]] UINT ItemType(UINT id) const;
    [[nodiscard]] UINT ItemTypeAt(UINT position) const;
    // Screen coordinates of the item at position in the menu shown by window.
    [[nodiscard]] RECT ItemRect(HWND window, UINT position) const;
    [[nodiscard]] ULONG_PTR ItemData(UINT id) const;
    [[nodiscard]] ULONG_PTR ItemDataAt(UINT position) const;
    [[nodiscard]] int ItemCount() const;
    // Does not use the held menu: gives the system check mark size, with width in the low word and
    // height in the high word.
    [[nodiscard]] LONG CheckMarkSize() const;
    [[nodiscard]] UINT ItemState(UINT id) const;
    [[nodiscard]] UINT ItemStateAt(UINT position) const;
    [[nodiscard]] UINT MaxHeight() const;
    // flags are GMDI_ values; the result is a position, or -1 when there is no default.
    [[nodiscard]] int DefaultItem(UINT flags) const;
    [[nodiscard]] int ItemFromPoint(HWND window, int x, int y) const;

    bool RemoveItem(UINT id);
    bool RemoveItemAt(UINT position);
    // These return the previous state, or -1 when no such item exists.
    DWORD CheckItem(UINT id, bool checked);
    DWORD CheckItemAt(UINT position, bool checked);
    BOOL GrayItem(UINT id, bool grayed);
    BOOL GrayItemAt(UINT position, bool grayed);
    [[nodiscard]] bool IsItemChecked(UINT id) const;
    [[nodiscard]] bool IsItemCheckedAt(UINT position) const;
    [[nodiscard]] bool IsItemDisabled(UINT id) const;
    [[nodiscard]] bool IsItemDisabledAt(UINT position) const;
    [[nodiscard]] bool IsItemGrayed(UINT id) const;
    [[nodiscard]] bool IsItemGrayedAt(UINT position) const;

    bool SetItemId(UINT position, UINT id);
    bool SetItemTextA(UINT id, std::string_view text);
    bool SetItemTextAAt(UINT position, std::string_view text);
    bool SetItemTextW(UINT id, const WideText& text);
    bool SetItemTextWAt(UINT position, const WideText& text);
    bool SetItemType(UINT id, UINT type);
    bool SetItemTypeAt(UINT position, UINT type);
    bool SetItemData(UINT id, ULONG_PTR data);
    bool SetItemDataAt(UINT position, ULONG_PTR data);
    bool SetItemBitmap(UINT id, HBITMAP bitmap);
    bool SetItemBitmapAt(UINT position, HBITMAP bitmap);
    bool SetItemCheckBitmaps(UINT id, HBITMAP unchecked, std::optional<HBITMAP> checked = std::nullopt);
    bool SetItemCheckBitmapsAt(UINT position, HBITMAP unchecked, std::optional<HBITMAP> checked = std::nullopt);
    bool SetItemState(UINT id, UINT state);
    bool SetItemStateAt(UINT position, UINT state);
    // height is in pixels, with 0 for no limit; applyToSubmenus carries it to every submenu.
    bool SetMaxHeight(UINT height, bool applyToSubmenus);
    bool SetDefaultItem(UINT id);
    bool SetDefaultItemAt(UINT position);

private:
    bool AppendA(UINT flags, UINT_PTR id, const char* content);
    bool AppendW(UINT flags, UINT_PTR id, const wchar_t* content);
    bool InsertA(UINT position, UINT flags, UINT_PTR id, const char* content);
    bool InsertW(UINT position, UINT flags, UINT_PTR id, const wchar_t* content);
    // by is MF_BYCOMMAND or MF_BYPOSITION.
    std::string TextA(UINT item, UINT by) const;
    WideText TextW(UINT item, UINT by) const;
    bool GetInfo(UINT item, bool byPosition, MENUITEMINFOW& info) const;
    // One member of the item's MENUITEMINFOW, read with only its mask bit.
    template <class T>
    T InfoField(UINT item, bool byPosition, UINT mask, T MENUITEMINFOW::*field) const
    {
        MENUITEMINFOW info{};
        info.fMask = mask;
        GetInfo(item, byPosition, info);
        return info.*field;
    }
    bool SetInfo(UINT item, bool byPosition, MENUITEMINFOW info);
    bool SetTextA(UINT item, bool byPosition, std::string_view text);
    bool SetTextW(UINT item, bool byPosition, const WideText& text);
    bool SetCheckBitmaps(UINT item, UINT by, HBITMAP unchecked, std::optional<HBITMAP> checked);

    // The only state; copying an object copies just this handle.
    HMENU handle_ = nullptr;
};
#endif
