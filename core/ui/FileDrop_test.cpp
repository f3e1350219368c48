/*
 * Feeds hand-built DROPFILES blocks to a real window through WM_DROPFILES and checks each callback
 * call. The tests also confirm that a second registration is ignored, that other messages reach
 * the replaced procedure, and that a destroyed window leaves the list.
 */
#include "FileDrop.h"
#include "UiHandles.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::TestHostWindow;

// One callback call, compared field by field through the defaulted equality.
struct Delivery {
    int count;
    int index;
    std::u16string path;
    std::u16string extension;
    bool operator==(const Delivery&) const = default;
};

// A DROPFILES block as the shell makes it: the header, then the UTF-16 paths each ended by
// a NUL, then one more NUL.
UniqueGlobal MakeDrop(const std::vector<std::u16string>& paths)
{
    std::u16string list;
    for (const auto& p : paths)
        list += p + u'\0';
    list += u'\0';
    // Two bytes per unit after the header. For the single path "a.txt", the list is "a.txt", NUL,
    // NUL: 7 units, 14 bytes.
    std::size_t bytes = sizeof(DROPFILES) + list.size() * 2;
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory.Get()));
    // pFiles is the offset of the path list from the start of the block; fWide marks the paths as
    // UTF-16.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size() * 2);
    GlobalUnlock(memory.Get());
    return memory;
}

// Answers WM_APP + 7 with 1234, a marker showing a message went through the saved procedure.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_APP + 7)
        return 1234;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(FileDrop, EveryDroppedFileReachesTheCallbackWithItsIndex)
{
    TestHostWindow host;
    std::vector<Delivery> got;
    RegisterFileDrop(host.Get(), [&](int count, int index, const WideText& path, const WideText& extension) {
        got.push_back({count, index, path.Str(), extension.Str()});
    });
    // Well over MAX_PATH units, to show paths of any length arrive whole.
    std::u16string longName = u"C:\\音乐\\" + std::u16string(300, u'長') + u".ogg";
    std::vector<std::u16string> paths = {u"C:\\Music\\theme.wav", longName, u"C:\\Data\\文件夹"};
    UniqueGlobal drop = MakeDrop(paths);
    // The window frees the drop with DragFinish.
    SendMessageW(host.Get(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop.Release()), 0);

    // The third path has no dot, so its extension is the whole path.
    std::vector<Delivery> expected = {{3, 1, paths[0], u"wav"}, {3, 2, longName, u"ogg"}, {3, 3, paths[2], paths[2]}};
    EXPECT_EQ(got, expected);
}

TEST(FileDrop, RegistersOnceAndPassesOtherMessagesOn)
{
    TestHostWindow host;
    // Set before registering, so it is what RegisterFileDrop saves as the previous procedure.
    SetWindowLongPtrW(host.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc));
    int firstCalls = 0;
    int secondCalls = 0;
    RegisterFileDrop(host.Get(), [&](int, int, const WideText&, const WideText&) { ++firstCalls; });
    RegisterFileDrop(host.Get(), [&](int, int, const WideText&, const WideText&) { ++secondCalls; });
    int position = FindFileDropTarget(host.Get());
    ASSERT_NE(position, 0);
    EXPECT_EQ(gFileDropTargets[std::size_t(position - 1)].previousProc, CountingProc);
    EXPECT_EQ(SendMessageW(host.Get(), WM_APP + 7, 0, 0), 1234);

    SendMessageW(host.Get(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({u"a.txt"}).Release()), 0);
    EXPECT_EQ(firstCalls, 1);
    // The drop reaches only the callback of the first registration.
    EXPECT_EQ(secondCalls, 0);
}

TEST(FileDrop, ADestroyedWindowLeavesTheList)
{
    HWND window = nullptr;
    {
        // The host window is destroyed at the end of this block, and its WM_NCDESTROY removes the
        // entry.
        TestHostWindow host;
        window = host.Get();
        RegisterFileDrop(window, [](int, int, const WideText&, const WideText&) {});
        EXPECT_NE(FindFileDropTarget(window), 0);
    }
    EXPECT_EQ(FindFileDropTarget(window), 0);
}

} // namespace
