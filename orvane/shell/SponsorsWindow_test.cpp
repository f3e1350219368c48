// The sponsors and update notice windows: links reach a stub browser registered for http and
// https, the thank-you box, the update notice's texts and buttons.
#include "orvane/shell/SponsorsWindow.h"

#include "orvane/shell/AuxWindow.h"
#include "orvane/shell/OrvaneFixture_test.h"
#include "orvane/shell/SettingsWindow.h"
#include "orvane/shell/UpdateNoticeWindow.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace orvane_fixture;

std::wstring StubPath()
{
    // The path of the stub program that stands in for the browser.
    return testing_support::HostPath(ORV_LINK_STUB_EXE).wstring();
}

// http and https open the stub while the object lives; what it was given goes to a log.
class StubBrowser {
public:
    StubBrowser()
    {
        // For this object's lifetime, the open commands for http and https both start the stub.
        // Each old value is saved together with whether it existed, so the destructor can restore
        // it.
        for (const wchar_t* key : {L"http\\shell\\open\\command", L"https\\shell\\open\\command"}) {
            wchar_t old[1024]{};
            // RegQueryValueW takes a size in bytes, so this is sizeof the array (2048 bytes), not
            // its element count.
            LONG size = sizeof old;
            saved_.push_back({key, RegQueryValueW(HKEY_CLASSES_ROOT, key, old, &size) == ERROR_SUCCESS, old});
            // The shell replaces %1 with the address; the quotes make it arrive as one argument,
            // and the expected log lines below include them.
            const std::wstring command = L"\"" + StubPath() + L"\" \"%1\"";
            // The size is in bytes, two per wchar_t, and does not count the terminator.
            RegSetValueW(HKEY_CLASSES_ROOT, key, REG_SZ, command.c_str(), DWORD(command.size() * 2));
        }
        log_ = dir_.Path() / "links.txt";
        // The stub reads its log path from this variable, which processes started afterwards
        // inherit.
        SetEnvironmentVariableW(L"ORV_LINK_LOG", log_.wstring().c_str());
    }
    ~StubBrowser()
    {
        // release_ exists only after RunUntilTheEnd. Setting this manual-reset event lets every
        // stub still waiting on it exit.
        if (release_) {
            SetEvent(release_);  // the browsers still running end now
            CloseHandle(release_);
        }
        SetEnvironmentVariableW(L"ORV_LINK_LOG", nullptr);
        SetEnvironmentVariableW(L"ORV_LINK_WAIT_MS", nullptr);
        SetEnvironmentVariableW(L"ORV_LINK_HOLD", nullptr);
        // Only keys that had a value before get that value written back.
        for (const Saved& s : saved_)
            if (s.had)
                RegSetValueW(HKEY_CLASSES_ROOT, s.key, REG_SZ, s.value.c_str(), DWORD(s.value.size() * 2));
    }
    // Each browser started from now on runs until this object goes, or ms at most.
    void RunUntilTheEnd(int ms)
    {
        // The event name includes the process id, so separate test processes do not share it.
        // ORV_LINK_HOLD names the event for the stub to wait on, and ORV_LINK_WAIT_MS caps that
        // wait.
        const std::wstring name = L"OrvLinkHold" + std::to_wstring(GetCurrentProcessId());
        release_ = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        SetEnvironmentVariableW(L"ORV_LINK_HOLD", name.c_str());
        SetEnvironmentVariableW(L"ORV_LINK_WAIT_MS", std::to_wstring(ms).c_str());
    }
    // The logged lines once there are count of them (waits up to a minute: a program starts
    // that slowly on a loaded or emulated machine).
    std::vector<std::string> Lines(std::size_t count) const
    {
        std::vector<std::string> lines;
        testing_support::PumpUntil(
            [&] {
                // On each poll the whole log is read again from the start, so lines written by
                // several stubs are all counted. lines keeps whatever the last read found.
                lines.clear();
                std::ifstream in(log_);
                for (std::string line; std::getline(in, line);)
                    lines.push_back(line);
                return lines.size() >= count;
            },
            60000);
        return lines;
    }

private:
    struct Saved {
        const wchar_t* key;
        bool had;
        std::wstring value;
    };
    std::vector<Saved> saved_;
    HANDLE release_ = nullptr;
    TempDir dir_;
    std::filesystem::path log_;
};

void ClickToolbar(HWND window, int command)
{
    // Goes through the toolbar as a real click would, so the window procedure's WM_NOTIFY path is
    // what gets tested.
    ClickToolbarButton(window, GetDlgItem(window, kSponsorToolbarId), kSponsorToolbarId, command);
}

std::wstring ButtonText(HWND bar, int command)
{
    wchar_t buffer[128]{};
    // TB_GETBUTTONTEXTW takes the button's command id, not its position.
    SendMessageW(bar, TB_GETBUTTONTEXTW, command, LPARAM(buffer));
    return buffer;
}

TEST(SponsorsWindow, EachLinkOpensItsAddressAndClosingThanksFirst)
{
    RunningOrvane orvane("");
    StubBrowser browser;
    MessageBoxSeen thanks;
    bool stillOpenUnderTheBox = false;
    std::wstring forum, download;
    // The callback runs once the sponsors window is modal. Its results are copied into locals and
    // checked after the opening call returns.
    WhenModal([&] {
        HWND w = ThreadWindow(kSponsorsWindowClass);
        ASSERT_NE(w, nullptr);
        HWND bar = GetDlgItem(w, kSponsorToolbarId);
        forum = ButtonText(bar, 10);
        download = ButtonText(bar, 11);
        ClickToolbar(w, 10);
        // -1 stands for a click beside the buttons and must open nothing; the exactly three log
        // lines expected below prove it.
        ClickToolbar(w, -1);  // beside the buttons
        ClickToolbar(w, 11);
        // Id 12 has no button, so the donation address is opened directly; 13 is unknown and must
        // not add a line.
        OpenSponsorLink(12);
        OpenSponsorLink(13);
        // A nested handler answers the thank-you box that the WM_CLOSE below raises, but first
        // records whether the sponsors window still exists under it.
        WhenModal([&] {
            stillOpenUnderTheBox = ThreadWindow(kSponsorsWindowClass) != nullptr;
            thanks = AnswerMessageBox(IDOK);
        });
        PostMessageW(w, WM_CLOSE, 0, 0);
    });
    // Through the game toolbar's "Sponsors", as a click reaches it.
    ClickToolbarButton(gMainWindowHandle, gGameToolbar, kGameToolbarId, 2);
    // ClickToolbarButton returns only after the modal window has closed, so the window must be
    // gone by now.
    EXPECT_EQ(ThreadWindow(kSponsorsWindowClass), nullptr);
    EXPECT_EQ(forum, L"Forum page");
    EXPECT_EQ(download, L"Download page");
    EXPECT_TRUE(stillOpenUnderTheBox);
    EXPECT_EQ(thanks.caption, L"Thank you!");
    EXPECT_EQ(thanks.text, L"Thank you for your donations and support, I hope next time we have a chance to play a game "
                           L"together like, thank you!");
    // Expects forum, download and donation; the -1 click and id 13 add none.
    std::vector<std::string> lines = browser.Lines(3);
    std::sort(lines.begin(), lines.end());  // three processes: any order
    EXPECT_EQ(lines, (std::vector<std::string>{"\"https://example.org/orvane/donate\"",
                                               "\"https://example.org/orvane/download\"",
                                               "\"https://example.org/orvane/forum\""}));
}

TEST(SettingsWindowLink, TheCodePageLabelOpensTheDocumentationAddress)
{
    RunningOrvane orvane("");
    StubBrowser browser;
    std::wstring shown;
    WhenModal([&] {
        // Reads the link label's text and then sends the STN_CLICKED command that a click on a
        // notifying static would send.
        HWND w = ThreadWindow(kSettingsWindowClass);
        ASSERT_NE(w, nullptr);
        wchar_t buffer[256]{};
        GetDlgItemTextW(w, kSettingsCodePageLinkId, buffer, 256);
        shown = buffer;
        SendMessageW(w, WM_COMMAND, MAKEWPARAM(kSettingsCodePageLinkId, STN_CLICKED),
                     LPARAM(GetDlgItem(w, kSettingsCodePageLinkId)));
        PostMessageW(w, WM_CLOSE, 0, 0);
    });
    // Returns after the callback has closed the settings window.
    OpenSettingsWindow(gMainWindowHandle);
    EXPECT_EQ(shown, L"https://learn.microsoft.com/en-us/windows/win32/intl/code-page-identifiers");
    EXPECT_EQ(browser.Lines(1),
              (std::vector<std::string>{"\"https://learn.microsoft.com/en-us/windows/win32/intl/code-page-identifiers\""}));
}

// The browser runs until the test ends (20 s at most). A click that waited for it would take
// those 20 s; half of them bounds the click, far above the start of a program on a loaded,
// emulated machine (a second or so there).
TEST(SponsorsWindow, ABrowserThatNeverEndsDoesNotHoldTheWindow)
{
    RunningOrvane orvane("");
    StubBrowser browser;
    constexpr double kBrowserSeconds = 20;
    // From here each stub stays running until browser is destroyed or 20000 ms have passed.
    browser.RunUntilTheEnd(int(kBrowserSeconds * 1000));
    double seconds = 99;
    WhenModal([&] {
        HWND w = ThreadWindow(kSponsorsWindowClass);
        const auto start = std::chrono::steady_clock::now();
        ClickToolbar(w, 10);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Answers the thank-you box that the WM_CLOSE below brings up.
        WhenModal([] { AnswerMessageBox(IDOK); });
        PostMessageW(w, WM_CLOSE, 0, 0);
    });
    OpenSponsorsWindow(gMainWindowHandle);
    EXPECT_LT(seconds, kBrowserSeconds / 2);
    // The stub still started and logged its one argument, even though the click did not wait for
    // it.
    EXPECT_EQ(browser.Lines(1).size(), 1u);
}

TEST(SponsorsWindow, TheThankYouBoxSpeaksTheUiLanguage)
{
    const std::u16string thanksGbk = u"非常感谢您的捐赠与支持，希望我们下次还有机会玩共同喜欢的游戏，谢谢！";
    const std::u16string forumGbk = u"论坛发布页面";
    const struct {
        const char* ini;
        std::wstring text;
        std::wstring forum;
    } cases[] = {
        {"[System]\r\nCodePage=936\r\n", WideText(thanksGbk).WStr(), WideText(forumGbk).WStr()},
        {"[System]\r\nCodePage=950\r\n", ToTraditionalChinese(WideText(thanksGbk)).WStr(),
         ToTraditionalChinese(WideText(forumGbk)).WStr()},
    };
    for (const auto& c : cases) {
        // Each case starts its own Orvane from that settings text, so the code page is read
        // afresh.
        RunningOrvane orvane(c.ini);
        MessageBoxSeen thanks;
        std::wstring forum;
        WhenModal([&] {
            HWND w = ThreadWindow(kSponsorsWindowClass);
            forum = ButtonText(GetDlgItem(w, kSponsorToolbarId), 10);
            WhenModal([&] { thanks = AnswerMessageBox(IDOK); });
            PostMessageW(w, WM_CLOSE, 0, 0);
        });
        OpenSponsorsWindow(gMainWindowHandle);
        EXPECT_EQ(thanks.text, c.text) << c.ini;
        EXPECT_EQ(forum, c.forum) << c.ini;
    }
}

std::wstring ClipboardText()
{
    return WideText(testing_support::ClipboardText()).WStr();
}

void PutOnClipboard(const wchar_t* text)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    // The byte count includes the terminating null, which CF_UNICODETEXT text needs.
    const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds, the system owns the memory, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

class UpdateNotice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test gets a fresh Orvane and the same update entries. The clipboard starts as
        // "before" so a test can tell whether anything was copied.
        orvane = std::make_unique<RunningOrvane>("");
        gUpdateInfo = {"", "2.2 - 2017/1/1", "https://example.org/orvane/download", "First^Second \xE2\x9C\x93"};
        PutOnClipboard(L"before");
    }
    void TearDown() override
    {
        gUpdateInfo.clear();
        // Puts back the function pointer saved when the fixture was constructed, before any test
        // replaced it.
        gInternetExplorerPath = previousPath;
        orvane.reset();
    }
    // Opens the window, presses the button, closes it; a message box, if any, is answered.
    void Press(int button)
    {
        WhenModal([this, button] {
            HWND w = ThreadWindow(kUpdateNoticeWindowClass);
            ASSERT_NE(w, nullptr);
            wchar_t buffer[512]{};
            GetDlgItemTextW(w, kUpdateTextId, buffer, 512);
            text = buffer;
            // The handler is armed before the button is pressed, so a box raised by the press is
            // answered with OK and recorded in box. When no box appears, box stays empty, as the
            // tests check through its caption.
            WhenModal([this] { box = AnswerMessageBox(IDOK); });
            SendMessageW(GetDlgItem(w, button), BM_CLICK, 0, 0);
            // Close is pressed in the same callback, so OpenUpdateNoticeWindow below returns.
            SendMessageW(GetDlgItem(w, kUpdateCloseId), BM_CLICK, 0, 0);
        });
        OpenUpdateNoticeWindow(gMainWindowHandle);
    }

    std::unique_ptr<RunningOrvane> orvane;
    std::wstring (*previousPath)() = gInternetExplorerPath;
    std::wstring text;
    MessageBoxSeen box;
};

TEST_F(UpdateNotice, ShowsBothVersionsTheAddressAndTheNotesAndCopiesTheAddress)
{
    Press(kUpdateCopyId);
    // The current version is the program's own. The latest version, the address and the notes come
    // from the second, third and fourth entries, and the notes' ^ becomes a line break.
    EXPECT_EQ(text, L"Current version: 2.1 - 2016/7/21\r\nLatest version: 2.2 - 2017/1/1\r\n\r\n"
                    L"https://example.org/orvane/download\r\n\r\nFirst\r\nSecond \u2713");
    EXPECT_EQ(ClipboardText(), L"https://example.org/orvane/download");
    EXPECT_TRUE(box.caption.empty());
}

TEST_F(UpdateNotice, AccessUrlStartsInternetExplorerWithTheQuotedAddress)
{
    StubBrowser log;
    // With the path replaced, the access button starts the stub, which logs the quoted address;
    // the address is also copied.
    gInternetExplorerPath = [] { return StubPath(); };
    Press(kUpdateAccessId);
    EXPECT_EQ(log.Lines(1), std::vector<std::string>{"\"https://example.org/orvane/download\""});
    EXPECT_TRUE(box.caption.empty());
    EXPECT_EQ(ClipboardText(), L"https://example.org/orvane/download");
}

TEST_F(UpdateNotice, WithoutInternetExplorerAccessUrlExplainsAndCopies)
{
    // A path that does not exist makes the start fail, so a box explains and the address is still
    // copied.
    gInternetExplorerPath = [] { return std::wstring(L"C:\\no such folder\\iexplore.exe"); };
    Press(kUpdateAccessId);
    EXPECT_EQ(box.caption, L"Open IE fails！");
    EXPECT_EQ(box.text, L"Please copy into your browser to access the download address.");
    EXPECT_EQ(ClipboardText(), L"https://example.org/orvane/download");
}

TEST_F(UpdateNotice, IsNotShownWithoutTwoEntriesAndItsButtonsThenDoNothing)
{
    // Two entries without an address still open the window, but with empty text, and copying
    // leaves the clipboard unchanged. With no entries at all, the window does not open.
    gUpdateInfo = {"", "2.2"};
    Press(kUpdateCopyId);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(ClipboardText(), L"before");
    gUpdateInfo.clear();
    bool shown = false;
    WhenModal([&] { shown = ThreadWindow(kUpdateNoticeWindowClass) != nullptr; });
    OpenUpdateNoticeWindow(gMainWindowHandle);
    // Pumping, waiting 60 ms and pumping again gives a window that opens late the chance to
    // trigger the handler before shown is checked.
    testing_support::PumpMessages();
    Sleep(60);
    testing_support::PumpMessages();
    EXPECT_FALSE(shown);
}

} // namespace
