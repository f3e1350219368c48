/*
 * Exercises ImageList against the real system. Icons made from fixture .ico bytes are added, drawn
 * and checked by colour, then replaced, removed and duplicated. The shell and file-type caches are
 * checked for their case rules and for being emptied by Release. The expected RGB values show that
 * SolidIcoBytes takes its three colour bytes in blue, green, red order: (0, 0, 255) draws as
 * RGB(255, 0, 0).
 */
#include "ImageList.h"
#include "core/testing/IcoFixture.h"

#include <gtest/gtest.h>

namespace {

using testing_support::SolidIcoBytes;

// The colour a user would see at (8, 8) of the image drawn on white.
COLORREF DrawnCentre(const ImageList& list, int index)
{
    // The memory DC is made compatible with the screen, and the screen DC is then given back at
    // once.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen, 16, 16));
    ReleaseDC(nullptr, screen);
    COLORREF centre = CLR_INVALID;
    {
        SelectedObject selected(dc, bitmap.Get());
        RECT all{0, 0, 16, 16};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // A failed draw leaves CLR_INVALID, which matches no expected colour.
        if (list.Draw(index, dc, 0, 0, ILD_NORMAL))
            centre = GetPixel(dc, 8, 8);
    }
    DeleteDC(dc);
    return centre;
}

TEST(ImageList, IconsFromIcoBytesShowTheirColours)
{
    ImageList list;
    ASSERT_TRUE(list.Create(16, 16));
    UniqueIcon red = IconFromIcoBytes(SolidIcoBytes(0, 0, 255));
    ASSERT_TRUE(red);
    // Indices count from 0 in adding order.
    EXPECT_EQ(list.AddIcon(std::move(red)), 0);
    UniqueIcon green = IconFromIcoBytes(SolidIcoBytes(0, 200, 0));
    EXPECT_EQ(list.AddIcon(green.Get()), 1);  // borrowed: still ours afterwards
    EXPECT_TRUE(green);
    EXPECT_EQ(list.ImageCount(), 2);
    EXPECT_EQ(DrawnCentre(list, 0), RGB(255, 0, 0));
    EXPECT_EQ(DrawnCentre(list, 1), RGB(0, 200, 0));
    int height = 0;
    EXPECT_EQ(list.IconSize(height), 16);
    EXPECT_EQ(height, 16);
    EXPECT_TRUE(list.GetIcon(1, ILD_NORMAL));
}

TEST(ImageList, ReplaceRemoveAndDuplicate)
{
    ImageList list;
    ASSERT_TRUE(list.Create(16, 16));
    list.AddIcon(IconFromIcoBytes(SolidIcoBytes(0, 0, 255)));
    list.AddIcon(IconFromIcoBytes(SolidIcoBytes(0, 200, 0)));
    // The temporary icon lives until the end of the full expression, so ReplaceIcon still has it
    // when it runs.
    EXPECT_TRUE(list.ReplaceIcon(0, IconFromIcoBytes(SolidIcoBytes(200, 0, 0)).Get()));
    EXPECT_EQ(DrawnCentre(list, 0), RGB(0, 0, 200));

    // The copy is taken while both images exist. Removing from the original afterwards must leave
    // the copy's two images.
    ImageList copy = list.Duplicate();
    ASSERT_NE(copy.Handle(), nullptr);
    EXPECT_NE(copy.Handle(), list.Handle());
    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(list.ImageCount(), 1);
    EXPECT_EQ(DrawnCentre(list, 0), RGB(0, 200, 0));
    EXPECT_EQ(copy.ImageCount(), 2);  // the copy is a list of its own
    EXPECT_EQ(DrawnCentre(copy, 0), RGB(0, 0, 200));
}

TEST(ImageList, BadIcoBytesGiveNoIcon)
{
    auto bytes = SolidIcoBytes(0, 0, 255);
    EXPECT_FALSE(IconFromIcoBytes(bytes, 1));
    // Cut to 100 bytes, which the test expects to be too short for the image its entry describes.
    bytes.resize(100);
    EXPECT_FALSE(IconFromIcoBytes(bytes));
}

TEST(ImageList, SecondCreateKeepsTheListAndReleaseStartsOver)
{
    ImageList list;
    ASSERT_TRUE(list.Create(16, 16));
    HIMAGELIST first = list.Handle();
    list.AddIcon(IconFromIcoBytes(SolidIcoBytes(1, 2, 3)));
    // The second Create fails and keeps the 16 by 16 list with its one image.
    EXPECT_FALSE(list.Create(32, 32));
    EXPECT_EQ(list.Handle(), first);
    EXPECT_EQ(list.ImageCount(), 1);

    list.AddFileTypeIcon(".txt", SHGFI_SMALLICON);
    list.Release();
    EXPECT_EQ(list.Handle(), nullptr);
    // Release emptied the file-type cache, so the name is no longer found.
    EXPECT_EQ(list.FindFileTypeIcon(".txt"), -1);
    ASSERT_TRUE(list.Create(16, 16));
    EXPECT_EQ(list.ImageCount(), 0);
}

TEST(ImageList, FileTypeLookupIgnoresCaseShellLookupDoesNot)
{
    ImageList list;
    ASSERT_TRUE(list.Create(16, 16));
    int txt = list.AddFileTypeIcon(".txt", SHGFI_SMALLICON);
    int esp = list.AddFileTypeIcon(".esp", SHGFI_SMALLICON);
    EXPECT_EQ(list.FindFileTypeIcon(".TXT"), txt);
    EXPECT_EQ(list.FindFileTypeIcon(".Esp"), esp);
    EXPECT_EQ(list.FindFileTypeIcon(".nif"), -1);

    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    WideText notepad = WideText::FromWide(std::wstring(system) + L"\\notepad.exe");
    int index = list.AddShellIconW(notepad, SHGFI_SMALLICON);
    ASSERT_NE(index, -1);
    EXPECT_EQ(list.FindShellIcon(notepad), index);
    // Shell paths compare exactly, so the lower-case path is a miss.
    EXPECT_EQ(list.FindShellIcon(WideLower(notepad)), -1);
    // A path on a drive that is expected to be absent. With 9 as fallback the call returns 9,
    // without it -1, and neither result is cached.
    EXPECT_EQ(list.AddShellIconW(W(u"Z:\\no\\such\\file.bin"), SHGFI_SMALLICON, 9), 9);
    EXPECT_EQ(list.AddShellIconW(W(u"Z:\\no\\such\\file.bin"), SHGFI_SMALLICON), -1);
}

TEST(ImageList, SharedListsStartEmpty)
{
    for (const ImageList* list : {&gRecordTypeIcons, &gToolbarIcons, &gSponsorIcons})
        EXPECT_EQ(list->Handle(), nullptr);
}

} // namespace
