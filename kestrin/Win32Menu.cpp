/*
 * Wraps the Win32 menu API around the one stored HMENU, mostly with one API call per method, and
 * turns BOOL results into bool. Adding items goes through the private AppendA/W and InsertA/W.
 * Reads and writes of an item's MENUITEMINFOW go through GetInfo and SetInfo, which fill in
 * cbSize, so callers choose only fMask and one member. A submenu is added by passing its HMENU in
 * the item id slot together with MF_POPUP. A handle must come from CreateMenuBar, CreatePopup,
 * UseSystemMenu, Attach or the constructor before any other call, and only DestroyMenu and Attach
 * check whether one is held.
 */
#include "Win32Menu.h"

#include <vector>

namespace {

// MF_STRING is 0, so the result is a text item with one bit for each true flag; for example
// {checked, grayed} gives MF_CHECKED | MF_GRAYED.
UINT ItemFlags(MenuItemFlags f)
{
    return MF_STRING | (f.checked ? MF_CHECKED : 0) | (f.disabled ? MF_DISABLED : 0) | (f.grayed ? MF_GRAYED : 0);
}

// InsertA and InsertW add MF_BYPOSITION again themselves, so an inserted submenu is placed by
// position either way.
constexpr UINT kSubmenuFlags = MF_POPUP | MF_BYPOSITION;

// cbSize must match the struct or the item-info calls reject it; fMask alone decides which members
// they read or write.
MENUITEMINFOW InfoOf(UINT mask)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = mask;
    return info;
}

template <class Fill>
MENUITEMINFOW InfoOf(UINT mask, Fill fill)
{
    MENUITEMINFOW info = InfoOf(mask);
    fill(info);
    return info;
}

// For MF_POPUP items the API takes the child menu's handle where a command id would go; the parent
// then refers to that handle, and destroying the parent destroys the child with it.
UINT_PTR SubmenuId(const Win32Menu& submenu) { return reinterpret_cast<UINT_PTR>(submenu.Handle()); }

} // namespace

POINT CursorPosition()
{
    POINT p{};
    GetCursorPos(&p);
    return p;
}

void Win32Menu::DestroyMenu()
{
    if (handle_)
        ::DestroyMenu(handle_);
    // Cleared even when nothing was held, so a later Attach succeeds; copies keep the old, now
    // destroyed handle.
    handle_ = nullptr;
}

HMENU Win32Menu::CreateMenuBar() { return handle_ = CreateMenu(); }
HMENU Win32Menu::CreatePopup() { return handle_ = CreatePopupMenu(); }
// With revert true, GetSystemMenu restores the default system menu and returns null, so handle_
// ends up null.
HMENU Win32Menu::UseSystemMenu(HWND window, bool revert) { return handle_ = GetSystemMenu(window, revert); }

bool Win32Menu::Attach(HMENU handle)
{
    if (handle_)
        return false;
    handle_ = handle;
    return handle_ != nullptr;
}

bool Win32Menu::AppendA(UINT flags, UINT_PTR id, const char* content)
{
    return AppendMenuA(handle_, flags, id, content) != FALSE;
}
bool Win32Menu::AppendW(UINT flags, UINT_PTR id, const wchar_t* content)
{
    return AppendMenuW(handle_, flags, id, content) != FALSE;
}
bool Win32Menu::InsertA(UINT position, UINT flags, UINT_PTR id, const char* content)
{
    // MF_BYPOSITION is forced, so position is always a 0-based index and callers' flags never need
    // that bit.
    return InsertMenuA(handle_, position, flags | MF_BYPOSITION, id, content) != FALSE;
}
bool Win32Menu::InsertW(UINT position, UINT flags, UINT_PTR id, const wchar_t* content)
{
    return InsertMenuW(handle_, position, flags | MF_BYPOSITION, id, content) != FALSE;
}

bool Win32Menu::AppendSubmenuA(const Win32Menu& submenu, std::string_view text)
{
    return AppendA(kSubmenuFlags, SubmenuId(submenu), std::string(text).c_str());
}
bool Win32Menu::AppendSubmenuW(const Win32Menu& submenu, const WideText& text)
{
    return AppendW(kSubmenuFlags, SubmenuId(submenu), text.WStr().c_str());
}
bool Win32Menu::InsertSubmenuA(const Win32Menu& submenu, std::string_view text, std::optional<UINT> position)
{
    // Without a position the submenu goes after the last item: with 3 items it is inserted at
    // position 3.
    return InsertA(position.value_or(UINT(ItemCount())), kSubmenuFlags, SubmenuId(submenu), std::string(text).c_str());
}
bool Win32Menu::InsertSubmenuW(const Win32Menu& submenu, const WideText& text, std::optional<UINT> position)
{
    return InsertW(position.value_or(UINT(ItemCount())), kSubmenuFlags, SubmenuId(submenu), text.WStr().c_str());
}

bool Win32Menu::SetWindowMenu(HWND window)
{
    // DrawMenuBar repaints the bar so the change shows at once; it runs whether or not SetMenu
    // succeeded.
    const bool set = SetMenu(window, handle_) != FALSE;
    DrawMenuBar(window);
    return set;
}

bool Win32Menu::SetBackground(HBRUSH brush)
{
    MENUINFO info{};
    info.cbSize = sizeof(info);
    // MIM_APPLYTOSUBMENUS spreads the brush to every submenu as well.
    info.fMask = MIM_BACKGROUND | MIM_APPLYTOSUBMENUS;
    info.hbrBack = brush;
    return SetMenuInfo(handle_, &info) != FALSE;
}

HMENU Win32Menu::SubmenuHandle(int position) const { return GetSubMenu(handle_, position); }

Win32Menu Win32Menu::Submenu(int position) const
{
    Win32Menu sub;
    // Attach on a fresh object stores whatever GetSubMenu returned, which is null when the item at
    // that position opens no submenu; the copy shares that handle.
    sub.Attach(SubmenuHandle(position));
    return sub.Copy();
}

UINT Win32Menu::ItemId(int position) const { return GetMenuItemID(handle_, position); }

bool Win32Menu::AppendItemA(std::string_view text, UINT_PTR id, MenuItemFlags flags)
{
    return AppendA(ItemFlags(flags), id, std::string(text).c_str());
}
bool Win32Menu::AppendItemW(const WideText& text, UINT_PTR id, MenuItemFlags flags)
{
    return AppendW(ItemFlags(flags), id, text.WStr().c_str());
}
bool Win32Menu::AppendSeparatorA() { return AppendA(MF_SEPARATOR, 0, nullptr); }
bool Win32Menu::AppendSeparatorW() { return AppendW(MF_SEPARATOR, 0, nullptr); }
bool Win32Menu::AppendBitmapA(HBITMAP bitmap, UINT_PTR id)
{
    // For MF_BITMAP the API takes the bitmap handle in the text pointer parameter, hence the cast.
    return AppendA(MF_BITMAP, id, reinterpret_cast<const char*>(bitmap));
}
bool Win32Menu::AppendBitmapW(HBITMAP bitmap, UINT_PTR id)
{
    return AppendW(MF_BITMAP, id, reinterpret_cast<const wchar_t*>(bitmap));
}
bool Win32Menu::InsertItemA(std::string_view text, UINT position, UINT_PTR id, MenuItemFlags flags)
{
    return InsertA(position, ItemFlags(flags), id, std::string(text).c_str());
}
bool Win32Menu::InsertItemW(const WideText& text, UINT position, UINT_PTR id, MenuItemFlags flags)
{
    return InsertW(position, ItemFlags(flags), id, text.WStr().c_str());
}
bool Win32Menu::InsertSeparatorA(UINT position) { return InsertA(position, MF_SEPARATOR, 0, nullptr); }
bool Win32Menu::InsertSeparatorW(UINT position) { return InsertW(position, MF_SEPARATOR, 0, nullptr); }
bool Win32Menu::InsertBitmapA(HBITMAP bitmap, UINT position, UINT_PTR id)
{
    return InsertA(position, MF_BITMAP, id, reinterpret_cast<const char*>(bitmap));
}
bool Win32Menu::InsertBitmapW(HBITMAP bitmap, UINT position, UINT_PTR id)
{
    return InsertW(position, MF_BITMAP, id, reinterpret_cast<const wchar_t*>(bitmap));
}

bool Win32Menu::CheckRadioItem(UINT first, UINT last, UINT item)
{
    // first and last are command ids that bound the group; item gets the radio mark and every
    // other item in the range loses it.
    return CheckMenuRadioItem(handle_, first, last, item, MF_BYCOMMAND) != FALSE;
}
bool Win32Menu::CheckRadioItemAt(UINT first, UINT last, UINT item)
{
    return CheckMenuRadioItem(handle_, first, last, item, MF_BYPOSITION) != FALSE;
}

bool Win32Menu::TrackPopup(HWND owner, std::optional<int> x, std::optional<int> y, UINT flags)
{
    // The cursor is read only when a coordinate is missing, and each missing one is taken from it,
    // so x = 100 with no y shows the popup at (100, cursor y).
    const POINT cursor = (x && y) ? POINT{} : CursorPosition();
    // The owner is brought to the foreground first so that the popup closes when the user clicks
    // outside it.
    SetForegroundWindow(owner);
    return TrackPopupMenu(handle_, flags, x.value_or(cursor.x), y.value_or(cursor.y), 0, owner, nullptr) != FALSE;
}

std::string Win32Menu::TextA(UINT item, UINT by) const
{
    // The first call, with no buffer, returns the length without the terminator; it returns 0 for
    // empty text or a missing item, which gives an empty string.
    const int n = GetMenuStringA(handle_, item, nullptr, 0, by);
    if (n <= 0)
        return {};
    // One extra slot holds the terminator: for "Open" n is 4, the buffer holds 5, and the string
    // keeps the 4 characters actually copied.
    std::vector<char> buffer(std::size_t(n) + 1, '\0');
    const int got = GetMenuStringA(handle_, item, buffer.data(), n + 1, by);
    return std::string(buffer.data(), std::size_t(std::max(got, 0)));
}

WideText Win32Menu::TextW(UINT item, UINT by) const
{
    const int n = GetMenuStringW(handle_, item, nullptr, 0, by);
    if (n <= 0)
        return WideText(u"");
    std::vector<wchar_t> buffer(std::size_t(n) + 1, L'\0');
    const int got = GetMenuStringW(handle_, item, buffer.data(), n + 1, by);
    return WideText::FromWide(std::wstring_view(buffer.data(), std::size_t(std::max(got, 0))));
}

std::string Win32Menu::ItemTextA(UINT id) const { return TextA(id, MF_BYCOMMAND); }
std::string Win32Menu::ItemTextAAt(UINT position) const { return TextA(position, MF_BYPOSITION); }
WideText Win32Menu::ItemTextW(UINT id) const { return TextW(id, MF_BYCOMMAND); }
WideText Win32Menu::ItemTextWAt(UINT position) const { return TextW(position, MF_BYPOSITION); }

bool Win32Menu::GetInfo(UINT item, bool byPosition, MENUITEMINFOW& info) const
{
    info.cbSize = sizeof(info);
    return GetMenuItemInfoW(handle_, item, byPosition, &info) != FALSE;
}

// Taken by value, so setting cbSize leaves the caller's struct untouched.
bool Win32Menu::SetInfo(UINT item, bool byPosition, MENUITEMINFOW info)
{
    info.cbSize = sizeof(info);
    return SetMenuItemInfoW(handle_, item, byPosition, &info) != FALSE;
}

UINT Win32Menu::ItemType(UINT id) const { return InfoField(id, false, MIIM_FTYPE, &MENUITEMINFOW::fType); }
UINT Win32Menu::ItemTypeAt(UINT position) const { return InfoField(position, true, MIIM_FTYPE, &MENUITEMINFOW::fType); }

RECT Win32Menu::ItemRect(HWND window, UINT position) const
{
    RECT rect{};
    // Screen coordinates; on failure the rectangle stays all zero.
    GetMenuItemRect(window, handle_, position, &rect);
    return rect;
}

ULONG_PTR Win32Menu::ItemData(UINT id) const { return InfoField(id, false, MIIM_DATA, &MENUITEMINFOW::dwItemData); }
ULONG_PTR Win32Menu::ItemDataAt(UINT position) const
{
    return InfoField(position, true, MIIM_DATA, &MENUITEMINFOW::dwItemData);
}

int Win32Menu::ItemCount() const { return GetMenuItemCount(handle_); }
LONG Win32Menu::CheckMarkSize() const { return GetMenuCheckMarkDimensions(); }
// GetMenuState returns (UINT)-1 when there is no such item.
UINT Win32Menu::ItemState(UINT id) const { return GetMenuState(handle_, id, MF_BYCOMMAND); }
UINT Win32Menu::ItemStateAt(UINT position) const { return GetMenuState(handle_, position, MF_BYPOSITION); }

UINT Win32Menu::MaxHeight() const
{
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_MAXHEIGHT;
    // cyMax stays 0 if the call fails; 0 is also what a menu with no height limit reports.
    GetMenuInfo(handle_, &info);
    return info.cyMax;
}

// fByPos is TRUE, so the result is the default item's position, or -1 when there is none.
int Win32Menu::DefaultItem(UINT flags) const { return int(GetMenuDefaultItem(handle_, TRUE, flags)); }

int Win32Menu::ItemFromPoint(HWND window, int x, int y) const
{
    // x and y are screen coordinates; the result is the item's position, or -1 when no item is
    // there.
    return MenuItemFromPoint(window, handle_, POINT{x, y});
}

bool Win32Menu::RemoveItem(UINT id) { return RemoveMenu(handle_, id, MF_BYCOMMAND) != FALSE; }
bool Win32Menu::RemoveItemAt(UINT position) { return RemoveMenu(handle_, position, MF_BYPOSITION) != FALSE; }

DWORD Win32Menu::CheckItem(UINT id, bool checked)
{
    return CheckMenuItem(handle_, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}
DWORD Win32Menu::CheckItemAt(UINT position, bool checked)
{
    return CheckMenuItem(handle_, position, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}
BOOL Win32Menu::GrayItem(UINT id, bool grayed)
{
    // Passing grayed false sends MF_ENABLED, which also clears MF_DISABLED; the result is the
    // previous state, or -1 for a missing item.
    return EnableMenuItem(handle_, id, MF_BYCOMMAND | (grayed ? MF_GRAYED : MF_ENABLED));
}
BOOL Win32Menu::GrayItemAt(UINT position, bool grayed)
{
    return EnableMenuItem(handle_, position, MF_BYPOSITION | (grayed ? MF_GRAYED : MF_ENABLED));
}

// Each test reads the full state and keeps one bit.
bool Win32Menu::IsItemChecked(UINT id) const { return (ItemState(id) & MF_CHECKED) != 0; }
bool Win32Menu::IsItemCheckedAt(UINT position) const { return (ItemStateAt(position) & MF_CHECKED) != 0; }
bool Win32Menu::IsItemDisabled(UINT id) const { return (ItemState(id) & MF_DISABLED) != 0; }
bool Win32Menu::IsItemDisabledAt(UINT position) const { return (ItemStateAt(position) & MF_DISABLED) != 0; }
bool Win32Menu::IsItemGrayed(UINT id) const { return (ItemState(id) & MF_GRAYED) != 0; }
bool Win32Menu::IsItemGrayedAt(UINT position) const { return (ItemStateAt(position) & MF_GRAYED) != 0; }

// This works by position only, because the command id is the thing being changed.
bool Win32Menu::SetItemId(UINT position, UINT id) { return SetInfo(position, true, InfoOf(MIIM_ID, [&](MENUITEMINFOW& i) { i.wID = id; })); }

bool Win32Menu::SetTextA(UINT item, bool byPosition, std::string_view text)
{
    // MIIM_STRING takes a writable, NUL-terminated pointer, and a string_view gives neither, so a
    // local copy is passed and lives until the call returns.
    std::string copy(text);
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = copy.data();
    return SetMenuItemInfoA(handle_, item, byPosition, &info) != FALSE;
}
bool Win32Menu::SetTextW(UINT item, bool byPosition, const WideText& text)
{
    // Held in a local so the pointer captured by the lambda stays valid through SetInfo.
    std::wstring copy = text.WStr();
    return SetInfo(item, byPosition, InfoOf(MIIM_STRING, [&](MENUITEMINFOW& i) { i.dwTypeData = copy.data(); }));
}
bool Win32Menu::SetItemTextA(UINT id, std::string_view text) { return SetTextA(id, false, text); }
bool Win32Menu::SetItemTextAAt(UINT position, std::string_view text) { return SetTextA(position, true, text); }
bool Win32Menu::SetItemTextW(UINT id, const WideText& text) { return SetTextW(id, false, text); }
bool Win32Menu::SetItemTextWAt(UINT position, const WideText& text) { return SetTextW(position, true, text); }

// fType is replaced as a whole, so type must hold every type bit the item should keep.
bool Win32Menu::SetItemType(UINT id, UINT type) { return SetInfo(id, false, InfoOf(MIIM_FTYPE, [&](MENUITEMINFOW& i) { i.fType = type; })); }
bool Win32Menu::SetItemTypeAt(UINT position, UINT type)
{
    return SetInfo(position, true, InfoOf(MIIM_FTYPE, [&](MENUITEMINFOW& i) { i.fType = type; }));
}
bool Win32Menu::SetItemData(UINT id, ULONG_PTR data)
{
    return SetInfo(id, false, InfoOf(MIIM_DATA, [&](MENUITEMINFOW& i) { i.dwItemData = data; }));
}
bool Win32Menu::SetItemDataAt(UINT position, ULONG_PTR data)
{
    return SetInfo(position, true, InfoOf(MIIM_DATA, [&](MENUITEMINFOW& i) { i.dwItemData = data; }));
}
bool Win32Menu::SetItemBitmap(UINT id, HBITMAP bitmap)
{
    return SetInfo(id, false, InfoOf(MIIM_BITMAP, [&](MENUITEMINFOW& i) { i.hbmpItem = bitmap; }));
}
bool Win32Menu::SetItemBitmapAt(UINT position, HBITMAP bitmap)
{
    return SetInfo(position, true, InfoOf(MIIM_BITMAP, [&](MENUITEMINFOW& i) { i.hbmpItem = bitmap; }));
}

bool Win32Menu::SetCheckBitmaps(UINT item, UINT by, HBITMAP unchecked, std::optional<HBITMAP> checked)
{
    // Without a checked bitmap, the unchecked one serves both states.
    return SetMenuItemBitmaps(handle_, item, by, unchecked, checked.value_or(unchecked)) != FALSE;
}
bool Win32Menu::SetItemCheckBitmaps(UINT id, HBITMAP unchecked, std::optional<HBITMAP> checked)
{
    return SetCheckBitmaps(id, MF_BYCOMMAND, unchecked, checked);
}
bool Win32Menu::SetItemCheckBitmapsAt(UINT position, HBITMAP unchecked, std::optional<HBITMAP> checked)
{
    return SetCheckBitmaps(position, MF_BYPOSITION, unchecked, checked);
}

bool Win32Menu::SetItemState(UINT id, UINT state)
{
    // fState replaces the whole state, so checked, grayed, default and the rest are set together.
    return SetInfo(id, false, InfoOf(MIIM_STATE, [&](MENUITEMINFOW& i) { i.fState = state; }));
}
bool Win32Menu::SetItemStateAt(UINT position, UINT state)
{
    return SetInfo(position, true, InfoOf(MIIM_STATE, [&](MENUITEMINFOW& i) { i.fState = state; }));
}

bool Win32Menu::SetMaxHeight(UINT height, bool applyToSubmenus)
{
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_MAXHEIGHT | (applyToSubmenus ? MIM_APPLYTOSUBMENUS : 0);
    info.cyMax = height;
    return SetMenuInfo(handle_, &info) != FALSE;
}

// FALSE means id is a command id; the At form passes TRUE for a position.
bool Win32Menu::SetDefaultItem(UINT id) { return SetMenuDefaultItem(handle_, id, FALSE) != FALSE; }
bool Win32Menu::SetDefaultItemAt(UINT position) { return SetMenuDefaultItem(handle_, position, TRUE) != FALSE; }
