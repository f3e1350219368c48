/*
 * Tests the Win32Menu wrapper against the system's own menu calls: attaching a handle, copies that
 * share one menu, radio checks, item flags and data, removal, and sub-menus. The tests expect a
 * copy leaving its scope to leave the menu alive, so each test ends with an explicit DestroyMenu.
 */
#include "Win32Menu.h"

#include <gtest/gtest.h>

namespace {

// Three radio items as the language pop-up holds them.
Win32Menu LanguagePopup()
{
    Win32Menu menu;
    menu.CreatePopup();
    menu.AppendItemW(W(u"简体中文"), 9100);
    menu.AppendItemW(W(u"繁體中文"), 9101);
    menu.AppendItemW(W(u"English"), 9102);
    return menu;
}

TEST(Win32Menu, AttachStoresOnlyIntoAnEmptyObject)
{
    Win32Menu a;
    HMENU first = CreatePopupMenu();
    HMENU second = CreatePopupMenu();
    // A null handle is refused; once a handle is held, a second Attach is refused too and the
    // first stays.
    EXPECT_FALSE(a.Attach(nullptr));
    EXPECT_TRUE(a.Attach(first));
    EXPECT_FALSE(a.Attach(second));
    EXPECT_EQ(a.Handle(), first);
    // The object only attached these handles, so both are destroyed by hand.
    DestroyMenu(first);
    DestroyMenu(second);
}

TEST(Win32Menu, CopiesShareTheMenuAndOutliveEachOther)
{
    Win32Menu menu = LanguagePopup();
    {
        Win32Menu copy = menu.Copy();
        EXPECT_EQ(copy.Handle(), menu.Handle());
        // The copy holds the same handle, so its text change is read back through menu below.
        EXPECT_TRUE(copy.SetItemTextW(9102, W(u"Anglais")));
    }
    // The copy has left its scope, yet the menu still exists.
    EXPECT_TRUE(IsMenu(menu.Handle()));
    EXPECT_EQ(menu.ItemTextW(9102), W(u"Anglais"));
    EXPECT_EQ(menu.ItemTextWAt(0), W(u"简体中文"));
    EXPECT_EQ(menu.ItemTextA(9102), "Anglais");
    EXPECT_EQ(menu.ItemCount(), 3);
    EXPECT_EQ(menu.ItemId(1), 9101u);
    // DestroyMenu also clears the handle, as the next line checks.
    menu.DestroyMenu();
    EXPECT_EQ(menu.Handle(), nullptr);
}

TEST(Win32Menu, CheckRadioItemMarksOneAndClearsTheOthers)
{
    Win32Menu menu = LanguagePopup();
    menu.CheckItem(9100, true);
    // Checks 9101 within 9100 to 9102; 9100, checked before, must come out unchecked.
    ASSERT_TRUE(menu.CheckRadioItem(9100, 9102, 9101));
    EXPECT_EQ(GetMenuState(menu.Handle(), 9100, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_NE(GetMenuState(menu.Handle(), 9101, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(menu.Handle(), 9102, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_NE(menu.ItemType(9101) & MFT_RADIOCHECK, 0u);
    menu.DestroyMenu();
}

TEST(Win32Menu, ItemFlagsStatesAndData)
{
    Win32Menu menu;
    menu.CreatePopup();
    menu.AppendItemA("a", 1, {.checked = true});
    menu.AppendItemW(W(u"w"), 2, {.checked = true, .grayed = true});
    menu.AppendSeparatorW();
    // Inserted at position 0 with id 3, so positions become "first" 0, "a" 1, "w" 2, separator 3.
    menu.InsertItemW(W(u"first"), 0, 3);
    EXPECT_TRUE(menu.IsItemChecked(1));
    EXPECT_TRUE(menu.IsItemChecked(2));
    EXPECT_TRUE(menu.IsItemGrayed(2));
    EXPECT_EQ(menu.ItemId(0), 3u);
    // Id 1 is "a", which now sits at position 1, so the by-position check sees it.
    menu.GrayItem(1, true);
    EXPECT_TRUE(menu.IsItemGrayedAt(1));
    menu.GrayItem(1, false);
    EXPECT_FALSE(menu.IsItemGrayed(1));
    EXPECT_TRUE(menu.SetItemData(1, 77));
    EXPECT_EQ(menu.ItemData(1), 77u);
    EXPECT_NE(menu.ItemTypeAt(3) & MFT_SEPARATOR, 0u);
    // Removes the separator at position 3, leaving three items.
    EXPECT_TRUE(menu.RemoveItemAt(3));
    EXPECT_EQ(menu.ItemCount(), 3);

    Win32Menu bar;
    bar.CreateMenuBar();
    EXPECT_TRUE(bar.AppendSubmenuW(menu, W(u"File")));
    EXPECT_EQ(bar.SubmenuHandle(0), menu.Handle());
    EXPECT_EQ(bar.Submenu(0).Handle(), menu.Handle());
    bar.DestroyMenu();  // destroys the sub-menu with it
}

} // namespace
