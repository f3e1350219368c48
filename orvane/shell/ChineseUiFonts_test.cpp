// Orvane's Chinese menus, a Chinese message box and its caption as wine draws them, read back
// as pixels. Also run under LANG=zh_CN.UTF-8 and zh_TW.UTF-8, where wine draws them with the
// faces a Chinese Windows has (SimSun, PMingLiU): the scripts' wine prefix must give those
// names an installed face, or each character draws as a box.
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/OrvaneFixture_test.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>

namespace {

using orvane_fixture::RunningOrvane;
using orvane_fixture::ThreadWindow;
using orvane_fixture::WhenModal;
using testing_support::ShowsText;
using testing_support::WindowPicture;

// The face the scripts' prefix stands in for every Chinese face name.
LOGFONTW InMappedFace(LOGFONTW font)
{
    std::wcsncpy(font.lfFaceName, L"WenQuanYi Micro Hei", LF_FACESIZE - 1);
    return font;
}

// Runs act on the window of this thread with the class name once the modal loop that the
// next call starts shows it (tried for some seconds), then close.
void WhenShown(const wchar_t* className, std::function<void(HWND)> act, std::function<void(HWND)> close,
               int triesLeft = 100)
{
    WhenModal([=] {
        HWND window = ThreadWindow(className);
        if (!window && triesLeft > 0)
            return WhenShown(className, act, close, triesLeft - 1);
        if (window)
            act(window);
        close(window);
    }, 100);
}

NONCLIENTMETRICSW SystemFonts()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

TEST(ChineseUiFonts, MenuMessageBoxAndCaptionDrawTheirCharacters)
{
    if (const char* expected = std::getenv("ORV_EXPECT_ACP")) {
        ASSERT_EQ(GetACP(), std::uint32_t(std::atoi(expected)));
    }
    RunningOrvane orvane(GetACP() == 950 ? "[System]\r\nCodePage=950\r\n" : "[System]\r\nCodePage=936\r\n");
    const NONCLIENTMETRICSW fonts = SystemFonts();

    // The record lists' menu, "Go to NPC" in Chinese (its second item).
    HMENU menu = MainMenuHandle(MainMenu::Record);
    std::wstring item = MenuItemCaption(kMenuGoToNpc).WStr();
    item = item.substr(0, item.find(L'\t'));
    ASSERT_GT(item.size(), 2u);
    ASSERT_GE(item[0], 0x4E00);
    bool menuSeen = false, menuDrawn = false;
    WhenShown(L"#32768", [&](HWND popup) {
        RECT r{};
        if (!GetMenuItemRect(nullptr, menu, 1, &r))
            return;
        menuSeen = true;
        WindowPicture picture(popup);
        menuDrawn = ShowsText(picture, WindowPicture::FromScreen(popup, r), item, InMappedFace(fonts.lfMenuFont));
    }, [](HWND) { EndMenu(); });
    TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, gMainWindowHandle, nullptr);
    ASSERT_TRUE(menuSeen);
    EXPECT_TRUE(menuDrawn) << "the menu item does not show in the mapped face";

    // A message box: its text and its caption.
    const std::wstring text = L"\u8BFB\u53D6\u5931\u8D25\uFF0C\u6587\u4EF6\u5DF2\u635F\u574F";  // 读取失败，文件已损坏
    const std::wstring caption = L"\u63D0\u793A\u4FE1\u606F";                                 // 提示信息
    bool boxSeen = false, textDrawn = false, captionDrawn = false;
    WhenShown(L"#32770", [&](HWND box) {
        if (HWND words = GetDlgItem(box, 0xFFFF)) {
            boxSeen = true;
            WindowPicture picture(box);
            RECT r{};
            GetWindowRect(words, &r);
            textDrawn = ShowsText(picture, WindowPicture::FromScreen(box, r), text, InMappedFace(fonts.lfMessageFont));
            // The caption bar inside the frame, left of the close button.
            RECT window{}, client{};
            GetWindowRect(box, &window);
            GetClientRect(box, &client);
            MapWindowPoints(box, nullptr, reinterpret_cast<POINT*>(&client), 2);
            const int frame = client.left - window.left;
            const RECT bar{frame, frame, (window.right - window.left) - frame - 3 * GetSystemMetrics(SM_CXSIZE),
                           client.top - window.top - 1};
            captionDrawn = ShowsText(picture, bar, caption, InMappedFace(fonts.lfCaptionFont));
        }
    }, [](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
    MessageBoxW(gMainWindowHandle, text.c_str(), caption.c_str(), MB_OK);
    ASSERT_TRUE(boxSeen);
    EXPECT_TRUE(textDrawn) << "the message does not show in the mapped face";
    EXPECT_TRUE(captionDrawn) << "the caption does not show in the mapped face";
}

} // namespace
