// The number prompt over the real main window: parsing, and how each way out is reported.
#include "orvane/shell/NumberEntryWindow.h"

#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include <gtest/gtest.h>

namespace {

using namespace orvane_fixture;

// The prefix parse stops at the first stray character ("12abc" gives 12) and gives 0 when no
// number starts. The 2^40 cases check values past 32 bits in both bases.
TEST(ParseInt64Text, ReadsDecimalOrHexUpToTheFirstStrayCharacter)
{
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {{"0x1F", 31},     {"0X1f", 31}, {"12abc", 12}, {"abc", 0}, {"", 0},
                 {"-5", -5},       {"1099511627776", std::int64_t(1) << 40}, {"0x10000000000", std::int64_t(1) << 40}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseInt64Text(c.text), c.value) << c.text;
}

// One way of leaving the prompt: a name for failure messages, the action sent to the window, and
// whether it should count as accepted.
struct Way {
    const char* name;
    void (*leave)(HWND window);
    bool accepted;
};

// Sets the box's text directly, with no key messages.
void Type(HWND window, const wchar_t* text)
{
    SetWindowTextW(GetDlgItem(window, kNumberTextId), text);
}

TEST(NumberEntryWindow, OkAndEnterAcceptCancelAndCloseDoNotAndTheOwnerWaits)
{
    RunningOrvane orvane("");
    const Way ways[] = {
        {"OK", [](HWND w) { SendMessageW(GetDlgItem(w, kNumberOkId), BM_CLICK, 0, 0); }, true},
        {"Enter", [](HWND w) { SendMessageW(GetDlgItem(w, kNumberTextId), WM_KEYDOWN, VK_RETURN, 0); }, true},
        {"Cancel", [](HWND w) { SendMessageW(GetDlgItem(w, kNumberCancelId), BM_CLICK, 0, 0); }, false},
        {"close", [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); }, false},
    };
    for (const Way& way : ways) {
        // Preset to the opposite of the expected value, so a pass shows the prompt wrote the flag.
        gNumberEntryAccepted = !way.accepted;
        bool ownerDisabled = false;
        std::wstring caption;
        // Runs while OpenNumberEntryWindow is waiting. It records whether the owner is disabled
        // and the caption, then types and leaves.
        WhenModal([&] {
            HWND w = ThreadWindow(kNumberEntryWindowClass);
            ASSERT_NE(w, nullptr);
            ownerDisabled = !IsWindowEnabled(gMainWindowHandle);
            wchar_t buffer[64]{};
            GetWindowTextW(w, buffer, 64);
            caption = buffer;
            // 0x7FFFFFFFFF needs more than 32 bits. The same value is expected after Cancel and
            // close, because OnDestroyed parses on every way out.
            Type(w, L"0x7FFFFFFFFF");
            way.leave(w);
        });
        ASSERT_TRUE(OpenNumberEntryWindow(gMainWindowHandle)) << way.name;
        EXPECT_EQ(caption, L"Enter");
        EXPECT_TRUE(ownerDisabled) << way.name;
        // The owner must be enabled again once the prompt has gone.
        EXPECT_TRUE(IsWindowEnabled(gMainWindowHandle)) << way.name;
        EXPECT_EQ(gNumberEntryAccepted, way.accepted) << way.name;
        EXPECT_EQ(gNumberEntryValue, 0x7FFFFFFFFFll) << way.name;  // parsed in every case
        EXPECT_EQ(ThreadWindow(kNumberEntryWindowClass), nullptr);
    }
}

// Covers both 64-bit bounds. It checks that sixteen F digits wrap to -1, that one past INT64_MAX
// and 17 hex digits are refused, and that an inner space rejects the text.
TEST(NumberEntryText, TakesOnlyAWholeNumber)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {{"5", 5},
                 {" -3 ", -3},
                 {"0x1F", 31},
                 {"9223372036854775807", INT64_MAX},
                 {"-9223372036854775808", INT64_MIN},
                 {"0xFFFFFFFFFFFFFFFF", -1},
                 {"", std::nullopt},
                 {"  ", std::nullopt},
                 {"abc", std::nullopt},
                 {"12abc", std::nullopt},
                 {"-", std::nullopt},
                 {"0x", std::nullopt},
                 {"1 2", std::nullopt},
                 {"9223372036854775808", std::nullopt},
                 {"0x10000000000000000", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberEntryText(c.text), c.value) << c.text;
}

// OK and Enter with a text that is no number keep the window open and say why; the number
// typed next is taken.
TEST(NumberEntryWindow, OkAndEnterRefuseTextThatIsNoNumber)
{
    // Each case gives the text typed, the settings the program starts with, and the warning
    // expected. CodePage 936 picks the simplified text and 950 the traditional one.
    const struct {
        const wchar_t* typed;
        const char* ini;
        const wchar_t* said;
    } cases[] = {{L"", "", L"Type a number first, such as 5, -3 or 0x1F."},
                 {L"abc", "", L"\u201Cabc\u201D is not a number. Type a whole number, such as 5, -3 or 0x1F."},
                 {L"12abc", "[System]\r\nCodePage=936\r\n", L"\u201C12abc\u201D不是数字。请输入整数，例如 5、-3 或 0x1F。"},
                 {L"", "[System]\r\nCodePage=950\r\n", L"請先輸入數字，例如 5、-3 或 0x1F。"}};
    for (const auto& c : cases) {
        for (bool enter : {false, true}) {
            // A fresh program for each case and key, so the code page in the settings takes
            // effect.
            RunningOrvane orvane(c.ini);
            MessageBoxSeen seen;
            bool stayed = false;
            auto press = [enter](HWND w) {
                if (enter)
                    SendMessageW(GetDlgItem(w, kNumberTextId), WM_KEYDOWN, VK_RETURN, 0);
                else
                    SendMessageW(GetDlgItem(w, kNumberOkId), BM_CLICK, 0, 0);
            };
            WhenModal([&] {
                HWND w = ThreadWindow(kNumberEntryWindowClass);
                ASSERT_NE(w, nullptr);
                Type(w, c.typed);
                // This callback runs in the message box's loop and answers it. The innermost
                // callback then runs back in the prompt's loop, checks the prompt is still open,
                // and enters 42.
                WhenModal([&] {
                    seen = AnswerMessageBox(IDOK);
                    WhenModal([&] {
                        HWND still = ThreadWindow(kNumberEntryWindowClass);
                        stayed = still != nullptr;
                        if (!still)
                            return;
                        Type(still, L"42");
                        press(still);
                    });
                });
                // Pressed after the nested callbacks are queued, so they catch the message box
                // this press opens.
                press(w);
            });
            ASSERT_TRUE(OpenNumberEntryWindow(gMainWindowHandle));
            EXPECT_EQ(seen.text, c.said) << c.ini << enter;
            EXPECT_EQ(seen.caption, L"Enter");
            EXPECT_TRUE(stayed) << c.ini << enter;
            EXPECT_TRUE(gNumberEntryAccepted);
            // 42 shows the second, valid entry was the one taken.
            EXPECT_EQ(gNumberEntryValue, 42);
        }
    }
}

// 950 keeps the English label even though the warnings on 950 are in traditional Chinese.
TEST(NumberEntryWindow, TheLabelIsChineseOnlyOnCodePage936)
{
    const struct {
        const char* ini;
        const wchar_t* label;
    } cases[] = {{"[System]\r\nCodePage=936\r\n", L"数量："},
                 {"[System]\r\nCodePage=950\r\n", L"Number :"},
                 {"[System]\r\nCodePage=1252\r\n", L"Number :"}};
    for (const auto& c : cases) {
        RunningOrvane orvane(c.ini);
        std::wstring label;
        WhenModal([&] {
            HWND w = ThreadWindow(kNumberEntryWindowClass);
            wchar_t buffer[64]{};
            GetDlgItemTextW(w, kNumberLabelId, buffer, 64);
            label = buffer;
            SendMessageW(w, WM_CLOSE, 0, 0);
        });
        ASSERT_TRUE(OpenNumberEntryWindow(gMainWindowHandle));
        EXPECT_EQ(label, c.label) << c.ini;
    }
}

TEST(NumberEntryWindow, AQuitMessageEndsTheWaitAndReachesTheOuterLoop)
{
    RunningOrvane orvane("");
    // The quit message is posted while the prompt is waiting.
    WhenModal([] { PostQuitMessage(3); });
    ASSERT_TRUE(OpenNumberEntryWindow(gMainWindowHandle));
    MSG msg{};
    // The quit message must reach the outer queue with its exit code kept.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_TRUE(IsWindowEnabled(gMainWindowHandle));
    // The prompt outlives the quit, so it is destroyed here.
    DestroyWindow(ThreadWindow(kNumberEntryWindowClass));
}

} // namespace
