/*
 * Checks that a WindowBase subclass gets its creation and command messages, that unhandled
 * messages get the default answer, and that window and object can go away in either order.
 */
#include "WindowBase.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestHostWindow;

class ProbeWindow : public WindowBase {
public:
    bool Open(HWND parent)
    {
        return CreateWindowOfClass(L"OrvProbeWindow", 0, WS_CHILD, L"", 0, 0, 10, 10, parent,
                                   reinterpret_cast<HMENU>(5));
    }
    int created = 0;
    int lastCommand = 0;
    int destroyed = 0;

protected:
    bool OnCreate(const CREATESTRUCTW&) override
    {
        ++created;
        return true;
    }
    std::optional<LRESULT> OnCommand(WORD id, WORD, HWND) override
    {
        lastCommand = id;
        return 7;
    }
    void OnDestroy() override { ++destroyed; }
};

TEST(WindowBase, ForwardsMessagesAndTakesItsWindowAlong)
{
    TestHostWindow host;
    HWND window = nullptr;
    {
        ProbeWindow probe;
        ASSERT_TRUE(probe.Open(host.Get()));
        window = probe.Handle();
        EXPECT_EQ(probe.created, 1);
        EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(42, 0), 0), 7);
        EXPECT_EQ(probe.lastCommand, 42);
        // WM_GETDLGCODE has no handler here, so OnMessage returns nullopt and the answer must
        // equal DefWindowProcW's.
        EXPECT_EQ(SendMessageW(window, WM_GETDLGCODE, 0, 0), DefWindowProcW(window, WM_GETDLGCODE, 0, 0));
    }
    EXPECT_FALSE(IsWindow(window));
}

TEST(WindowBase, AWindowDestroyedFirstLeavesTheObjectDetached)
{
    TestHostWindow host;
    ProbeWindow probe;
    ASSERT_TRUE(probe.Open(host.Get()));
    // Destroying the window first runs OnDestroy and the WM_NCDESTROY detach, so the destructor
    // later finds no handle and destroys nothing.
    DestroyWindow(probe.Handle());
    EXPECT_EQ(probe.destroyed, 1);
    EXPECT_EQ(probe.Handle(), nullptr);
}

} // namespace
