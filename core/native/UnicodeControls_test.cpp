/*
 * Tests the Unicode-control layer against the real user32 of the test process. Each test of the
 * fixture first copies the first 32 bytes of the three hooked functions, then installs the layer
 * with one extra class name. On teardown it destroys the windows it made, unhooks all three
 * functions and checks that each function's bytes match the copy again, so a test that leaves a
 * hook behind fails. FindProcessModule is tested on its own, without the fixture.
 */
#include "UnicodeControls.h"

#include <gtest/gtest.h>

namespace {

// The first 32 bytes at the entry of a user32 export, taken before the install and again after the
// unhook, so that the two copies can be compared.
std::vector<std::uint8_t> FirstBytes(const char* function)
{
    auto* p = reinterpret_cast<const std::uint8_t*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), function));
    return {p, p + 32};
}

const char* const kHooked[] = {"SetWindowLongA", "CreateWindowExA", "DrawTextA"};

class UnicodeLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : kHooked)
            original.push_back(FirstBytes(f));
        // Holds the names of the functions the install could not hook; the first test expects
        // none.
        failed = InstallUnicodeControls({"OrvExtraClass"});
    }
    void TearDown() override
    {
        // The windows are destroyed while the hooks are still in place, and only then is each
        // function restored.
        for (HWND w : windows)
            DestroyWindow(w);
        gSetWindowLongHook.Unhook();
        gCreateWindowExHook.Unhook();
        gDrawTextHook.Unhook();
        // EXPECT rather than ASSERT, so a mismatch in one function still lets the other two be
        // checked and named.
        for (std::size_t i = 0; i < std::size(kHooked); ++i)
            EXPECT_EQ(FirstBytes(kHooked[i]), original[i]) << kHooked[i];
    }
    HWND Make(LPCSTR className, LPCSTR name)
    {
        // A popup window with no parent, so each class can be made on its own; windows that fail
        // to be made are not recorded, so teardown destroys only real windows.
        HWND w = CreateWindowExA(0, className, name, WS_POPUP, 0, 0, 300, 40, nullptr, nullptr, nullptr, nullptr);
        if (w)
            windows.push_back(w);
        return w;
    }
    std::vector<std::vector<std::uint8_t>> original;
    std::vector<std::string> failed;
    std::vector<HWND> windows;
};

TEST_F(UnicodeLayer, InstallsAllThreeHooksWithTheClassList)
{
    EXPECT_TRUE(failed.empty());
    EXPECT_TRUE(gSetWindowLongHook.IsHooked());
    EXPECT_TRUE(gCreateWindowExHook.IsHooked());
    EXPECT_TRUE(gDrawTextHook.IsHooked());
    EXPECT_EQ(gUnicodeClassList, (std::vector<std::string>{"OrvExtraClass", "Button", "Edit", "ComboBox",
                                                           "SysListView32", "RichEdit20A", "ToolbarWindow32"}));
    // 3 because "Edit" comes after the extra "OrvExtraClass" and "Button" in the 1-based list; the
    // lookup is case-exact, so "EDIT" is absent.
    EXPECT_EQ(FindUnicodeClass("Edit"), 3);
    EXPECT_EQ(FindUnicodeClass("EDIT"), 0);
    // Installing again replaces the list; the hooks stay and report success.
    EXPECT_TRUE(InstallUnicodeControls({}).empty());
    // Six names: the standard ones with no extras, since the new, empty extra list replaced the
    // old one.
    EXPECT_EQ(gUnicodeClassList.size(), 6u);
}

TEST_F(UnicodeLayer, ListedClassesBecomeUtf16WindowsAndOthersStay8Bit)
{
    const std::pair<const char*, bool> cases[] = {{"Edit", true}, {"Button", true}, {"EDIT", false}, {"Static", false}};
    for (const auto& [className, unicode] : cases) {
        HWND w = Make(className, "x");
        ASSERT_NE(w, nullptr) << className;
        EXPECT_EQ(IsWindowUnicode(w) != FALSE, unicode) << className;
    }
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    ATOM atom = ATOM(GetClassInfoExW(nullptr, L"Edit", &info));
    ASSERT_NE(atom, 0);
    HWND byAtom = Make(reinterpret_cast<LPCSTR>(std::uintptr_t(atom)), "x");  // an atom takes the 8-bit path
    ASSERT_NE(byAtom, nullptr);
    EXPECT_FALSE(IsWindowUnicode(byAtom));
}

TEST_F(UnicodeLayer, CaptionsAreReadAsGbk)
{
    HWND button = Make("Button", "\xD6\xD0\xCE\xC4");  // 中文 in GBK
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(GetWindowTextWide(button).View(), u"中文");
    HWND unnamed = Make("Edit", nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(GetWindowTextLengthW(unnamed), 0);
    EXPECT_EQ(Cp936ToWide(nullptr), W(u""));
}

TEST_F(UnicodeLayer, OtherSetWindowLongIndexesReachTheRealFunction)
{
    HWND edit = Make("Edit", "x");
    ASSERT_NE(edit, nullptr);
    SetWindowLongA(edit, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    // Read back through the UTF-16 function, the style set through the hooked 8-bit function is
    // seen on the window.
    EXPECT_TRUE(GetWindowLongW(edit, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(gSetWindowLongHook.IsHooked());
}

TEST_F(UnicodeLayer, ButtonsDrawTheirOwnCaption)
{
    HWND button = Make("Button", "WWWWWWWWWWWWWWWWWWWW");
    ASSERT_NE(button, nullptr);
    HDC dc = GetDC(button);
    RECT asked{0, 0, 0, 0};
    // On the button's own DC, the hooked call measures the button's 20-letter caption rather than
    // the "i" it was given.
    DrawTextA(dc, "i", 1, &asked, DT_CALCRECT | DT_SINGLELINE);
    ReleaseDC(button, dc);

    HDC memory = CreateCompatibleDC(nullptr);  // no window: the real function measures "i"
    RECT plain{0, 0, 0, 0};
    EXPECT_GT(DrawTextA(memory, "i", 1, &plain, DT_CALCRECT | DT_SINGLELINE), 0);
    DeleteDC(memory);
    // Twenty wide letters far exceed five times the width of one "i", so a result this wide can
    // only come from the caption.
    EXPECT_GT(asked.right - asked.left, 5 * (plain.right - plain.left));
}

TEST(FindProcessModule, FindsTheProgramFirstAndModulesByName)
{
    auto program = FindProcessModule();
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(program->module, GetModuleHandleW(nullptr));
    // The name is matched without regard to case, so "USER32.DLL" finds the module loaded as
    // user32.dll.
    auto user32 = FindProcessModule(0, "USER32.DLL");
    ASSERT_TRUE(user32.has_value());
    EXPECT_EQ(user32->module, GetModuleHandleW(L"user32.dll"));
    EXPECT_FALSE(FindProcessModule(0, "no-such.dll").has_value());
}

} // namespace
