/*
 * Tests the system services on real files, real message boxes and the process environment. File
 * writes run in a TempDir and check the size, the contents and the attributes, and that a refused
 * replacement leaves the old file and no temporary behind. Message boxes are answered by
 * BoxPresser, a helper thread that keeps posting a button click to any dialog of the test thread
 * until the presser is destroyed. The folder tests point TMP at a folder named with characters
 * outside the code page and put the old value back before asserting.
 */
#include "SystemServices.h"

#include "FileInfo.h"
#include "core/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

using testing_support::ReadAll;
using testing_support::TempDir;

TEST(WriteBytesToFile, CreatesReplacesAndCountsBytes)
{
    TempDir dir;
    // An empty span still creates the file, with size 0.
    EXPECT_EQ(WriteBytesToFile(dir.WPath("empty.txt"), {}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "empty.txt"));
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "empty.txt"), 0u);

    dir.Write("code.txt", "a much longer old text");
    const std::vector<std::uint8_t> bytes{'n', 'e', 'w'};
    // The new text is shorter than the old one, so equal contents also show that the old tail was
    // cut off.
    EXPECT_EQ(WriteBytesToFile(dir.WPath("code.txt"), bytes), 3);
    EXPECT_EQ(ReadAll(dir.Path() / "code.txt"), bytes);
}

TEST(WriteBytesToFile, FailureLeavesTheOldFileWhole)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes{'n', 'e', 'w'};
    // A missing folder is not created, and the write reports -1.
    EXPECT_EQ(WriteBytesToFile(dir.WPath("missing\\a.txt"), bytes), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));

    // Open elsewhere without delete sharing: the file cannot be replaced now.
    auto old = dir.Write("locked.txt", "old contents");
    // The share mode leaves out FILE_SHARE_DELETE, which blocks replacing the file while this
    // handle is open.
    HANDLE reader = CreateFileW(old.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteBytesToFile(dir.WPath("locked.txt"), bytes), -1);
    CloseHandle(reader);
    EXPECT_EQ(ReadAll(old), testing_support::Bytes("old contents"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left
}

TEST(WriteBytesToFile, AppliesTheGivenAttributes)
{
    TempDir dir;
    EXPECT_EQ(WriteBytesToFile(dir.WPath("h.txt"), std::vector<std::uint8_t>{1}, FILE_ATTRIBUTE_HIDDEN), 1);
    auto info = GetFileFindInfoW(dir.WPath("h.txt"));
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(info->size, 1u);
}

// Presses a button of the message box that the constructing thread shows next. Other test
// programs show their own dialogs on the same desktop, so only this thread's windows count.
class BoxPresser {
public:
    // The thread starts in the constructor, so the presser must exist before the box is shown on
    // the owning thread; it clicks whatever dialog it finds every 20 ms until destruction.
    explicit BoxPresser(int button)
        : owner_(GetCurrentThreadId()), thread_([this, button] {
              while (!done_) {
                  HWND box = nullptr;
                  // EnumThreadWindows visits only the constructing thread's top-level windows.
                  EnumThreadWindows(owner_, FindBox, reinterpret_cast<LPARAM>(&box));
                  if (box)
                      PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                  Sleep(20);
              }
          })
    {
    }
    // By the time the destructor runs, the box has closed because the call that showed it has
    // returned; the flag stops the loop and join waits for it.
    ~BoxPresser()
    {
        done_ = true;
        thread_.join();
    }

private:
    // "#32770" is the dialog window class that message boxes use; returning FALSE stops the
    // enumeration at the first match.
    static BOOL CALLBACK FindBox(HWND window, LPARAM found)
    {
        wchar_t name[16]{};
        GetClassNameW(window, name, 16);
        if (std::wstring_view(name) != L"#32770")
            return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    DWORD owner_;
    // Atomic because the helper thread reads it while the destructor writes it.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(MessageBoxes, AnswerWithTheButtonCodeMinusOne)
{
    // Each case pairs a style with the button to press; the expected answer is that button's ID
    // minus one.
    const std::pair<UINT, int> cases[] = {{MB_YESNO, IDYES}, {MB_YESNO, IDNO}, {MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}};
    for (const auto& [style, button] : cases) {
        BoxPresser presser(button);
        EXPECT_EQ(MessageBoxWide(W(u"Question?"), style), button - 1);
    }
    // IDYES is 6, so the ANSI box with a caption answers 5.
    BoxPresser presser(IDYES);
    EXPECT_EQ(MessageBoxAnsi("Question?", MB_YESNO, "Caption"), 5);
}

TEST(MessageBoxes, BoxThatCannotBeShownGivesMinusOne)
{
    // An owner handle that names no window makes MessageBoxW fail, which maps to -1.
    EXPECT_EQ(MessageBoxWide(W(u"x"), MB_OK, std::nullopt, reinterpret_cast<HWND>(0x1234)), -1);
}

TEST(SystemFolders, TempFolderEndsInABackslashAndExists)
{
    std::string temp = GetTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '\\');
    // The trailing backslash is cut off before the query.
    EXPECT_TRUE(QueryFileInfo(temp.substr(0, temp.size() - 1)).has_value());
    EXPECT_FALSE(GetCurrentFolder().empty());
    EXPECT_FALSE(GetSpecialFolder(0x26).empty());  // Program Files
    EXPECT_FALSE(QueryFileInfo(temp + "no-such-file-here.xyz").has_value());
}

TEST(SystemFolders, TempFolderOutsideTheCodePageStaysUsable)
{
    TempDir dir;
    const auto folder = dir.Path() / L"\u0422\u0435\u043c\u043f \u4e34\u65f6";
    std::filesystem::create_directories(folder);
    wchar_t saved[MAX_PATH + 1]{};
    // had is 0 when TMP was unset, and the restore below then deletes the variable instead of
    // setting a value.
    const DWORD had = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH);
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", folder.wstring().c_str()));
    const WideText wide = GetTempFolderWide();
    const std::string narrow = GetTempFolder();
    // TMP is restored before the checks, so a failed expectation cannot leave it changed for later
    // tests.
    SetEnvironmentVariableW(L"TMP", had ? saved : nullptr);

    EXPECT_EQ(wide, WideText::FromWide(folder.wstring() + L"\\"));
    // The 8-bit form has no "?" and names the same folder.
    ASSERT_FALSE(narrow.empty());
    EXPECT_EQ(narrow.find('?'), std::string::npos) << narrow;
    EXPECT_EQ(narrow.back(), '\\');
    // Appending "." queries the folder itself through the 8-bit path.
    EXPECT_TRUE(QueryFileInfo(narrow + ".").has_value()) << narrow;
}

TEST(SystemInfo, MemorySnapshotAndByteSizeText)
{
    auto status = GetMemoryStatus();
    EXPECT_EQ(status.dwLength, sizeof(status));
    EXPECT_GT(status.ullTotalPhys, 0u);
    // 1536 bytes are 1.5 KB, which the text shows as "1.50".
    EXPECT_NE(FormatByteSize(1536).find("1.50"), std::string::npos);
}

} // namespace
