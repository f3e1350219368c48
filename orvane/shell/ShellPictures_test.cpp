/*
 * Checks that the fifteen toolbar pictures drawn together as one strip look exactly like the same
 * pictures made one by one as icons. Each picture is put through an image list and drawn onto a
 * plain canvas, and the two results are compared pixel by pixel.
 */
#include "ShellPictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The picture as ImageList_Draw shows it over a plain background, row by row.
std::vector<std::uint32_t> Drawn(HIMAGELIST list, int index, COLORREF background)
{
    // A negative height makes the 32-bit bitmap top-down, so the returned vector starts at the top
    // row and reads row by row.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    UniqueBitmap canvas(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    {
        SelectedObject selected(dc, canvas.Get());
        UniqueBrush brush(CreateSolidBrush(background));
        RECT all{0, 0, 16, 16};
        // The background is filled first so that pixels with partial or zero alpha show it;
        // drawing over both black and white exposes any difference in alpha between the two lists.
        FillRect(dc, &all, brush.Get());
        ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
        GdiFlush();
    }
    DeleteDC(dc);
    const auto* px = static_cast<const std::uint32_t*>(bits);
    // The 256 pixels are copied into the vector before canvas is destroyed and its bits are freed.
    return {px, px + 16 * 16};
}

TEST(ShellPictures, TheToolbarStripShowsWhatEachIconShowsAlone)
{
    // Drawn in one strip, a tile must not take its neighbour's edge, corners or text.
    ImageList strip, icons;
    ASSERT_TRUE(strip.Create(16, 16));
    ASSERT_TRUE(icons.Create(16, 16));
    ASSERT_TRUE(AddToolbarPictures(strip));
    for (int i = 0; i < 15; ++i)
        icons.AddIcon(ToolbarIconPicture(i));
    // Both lists must hold all fifteen pictures before any pixel is compared; otherwise a missing
    // picture would make the indexes misalign.
    ASSERT_EQ(ImageList_GetImageCount(strip.Handle()), 15);
    ASSERT_EQ(ImageList_GetImageCount(icons.Handle()), 15);
    for (int i = 0; i < 15; ++i)
        for (COLORREF background : {RGB(0, 0, 0), RGB(255, 255, 255)})
            EXPECT_EQ(Drawn(strip.Handle(), i, background), Drawn(icons.Handle(), i, background)) << "picture " << i;
}

} // namespace
