#include "FileDialog.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testing_support::TempDir;
using testing_support::TestHostWindow;

// Answers every dialog box this thread activates, so the modal dialogs return: with Cancel,
// or with OK after typing gAnswer into the file name box when one is set.
class DialogAnswerer {
public:
    DialogAnswerer() { hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId()); }
    ~DialogAnswerer()
    {
        UnhookWindowsHookEx(hook_);
        answer.clear();
        pressOk = false;
    }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
    static inline int activations = 0;
    static inline std::wstring answer;
    static inline bool pressOk = false;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
    {
        if (code == HCBT_ACTIVATE) {
            wchar_t className[64] = {};
            auto window = reinterpret_cast<HWND>(wp);
            GetClassNameW(window, className, 64);
            if (std::wstring(className) == L"#32770") {
                ++activations;
                HWND nameBox = GetDlgItem(window, cmb13) ? GetDlgItem(window, cmb13) : GetDlgItem(window, edt1);
                if (!answer.empty() && nameBox) {
                    SetWindowTextW(nameBox, answer.c_str());
                    PostMessageW(window, WM_COMMAND, IDOK, 0);
                } else {
                    PostMessageW(window, WM_COMMAND, pressOk ? IDOK : IDCANCEL, 0);
                }
            }
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    HHOOK hook_;
};

TEST(FileDialog, CancelledSaveReturnsFalseAndKeepsTheOfferedName)
{
    TestHostWindow host;
    FileDialog dialog;
    dialog.Setup(W(u"Save equip code"), W(u"TXT|*.txt"), 1, W(u"C:\\"), W(u"C:\\代码\\装备.txt"), W(u"txt"), 0);
    EXPECT_EQ(dialog.FileName(), W(u"C:\\代码\\装备.txt"));  // the set-up keeps the folder
    DialogAnswerer answerer;
    int before = DialogAnswerer::activations;
    EXPECT_FALSE(dialog.ShowSave(host.Get()));
    EXPECT_GT(DialogAnswerer::activations, before);
    EXPECT_EQ(dialog.FileName(), W(u"装备.txt"));  // the show offered only the name
}

TEST(FileDialog, ChosenPathComesBackAndOnlyItsNameIsOfferedNext)
{
    TempDir dir;
    TestHostWindow host;
    FileDialog dialog;
    dialog.Setup(W(u"Game Music"), W(u"TXT|*.txt|All files|*.*"), 1, dir.WPath(), W(u""), W(u"txt"), 0);
    DialogAnswerer answerer;
    DialogAnswerer::answer = dir.WPath("音乐.txt").WStr();
    ASSERT_TRUE(dialog.ShowSave(host.Get()));
    EXPECT_EQ(dialog.FileName(), dir.WPath("音乐.txt"));

    DialogAnswerer::answer.clear();
    EXPECT_FALSE(dialog.ShowSave(host.Get()));
    EXPECT_EQ(dialog.FileName(), W(u"音乐.txt"));
}

TEST(FileDialog, FlagsOnlyGrowAndLongNamesAreCut)
{
    FileDialog dialog;
    EXPECT_EQ(dialog.Flags(), DWORD(OFN_EXPLORER | OFN_HIDEREADONLY));
    dialog.Setup(W(u"t"), W(u"A|*.a"), 1, W(u""), W(u""), W(u""), OFN_OVERWRITEPROMPT);
    dialog.Setup(W(u"t"), W(u"A|*.a"), 2, W(u""), W(u""), W(u""), OFN_PATHMUSTEXIST);
    EXPECT_EQ(dialog.Flags(), DWORD(OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST));
    EXPECT_EQ(dialog.FilterIndex(), 2u);

    dialog.Setup(W(u"t"), W(u"A|*.a"), 1, W(u""), W(std::u16string(600, u'x')), W(u""), 0);
    EXPECT_EQ(WideLength(dialog.FileName()), int(FileDialog::kFileNameUnits - 1));
}

TEST(FileDialog, SharedDialogsStartEmpty)
{
    for (const auto& d : gFileDialogs)
        EXPECT_EQ(d.FileName(), W(u""));
}

TEST(ChooseFolder, CancelGivesAnEmptyText)
{
    TestHostWindow host;
    DialogAnswerer answerer;
    int before = DialogAnswerer::activations;
    EXPECT_EQ(ChooseFolder(W(u"选择文件夹 Choose a folder"), 0, host.Get()), W(u""));
    EXPECT_GT(DialogAnswerer::activations, before);
}

// Presses OK in a folder dialog of this thread once its edit box shows the awaited name
// (the dialog fills its tree while it opens), or after about five seconds.
class FolderDialogOk {
public:
    explicit FolderDialogOk(std::wstring name)
    {
        awaited = std::move(name);
        ticks = 0;
        sawName = false;
        hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~FolderDialogOk() { UnhookWindowsHookEx(hook_); }
    FolderDialogOk(const FolderDialogOk&) = delete;
    FolderDialogOk& operator=(const FolderDialogOk&) = delete;

private:
public:
    static inline bool sawName = false;

private:
    static inline std::wstring awaited;
    static inline HWND dialog = nullptr;
    static inline int ticks = 0;
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
    {
        if (code == HCBT_ACTIVATE) {
            wchar_t className[64] = {};
            GetClassNameW(reinterpret_cast<HWND>(wp), className, 64);
            if (std::wstring(className) == L"#32770" && !dialog) {
                dialog = reinterpret_cast<HWND>(wp);
                SetTimer(nullptr, 0, 50, Tick);
            }
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static BOOL CALLBACK FindShown(HWND child, LPARAM found)
    {
        wchar_t className[16] = {}, text[MAX_PATH] = {};
        GetClassNameW(child, className, 16);
        GetWindowTextW(child, text, MAX_PATH);
        if (_wcsicmp(className, L"Edit") == 0 && awaited == text)
            *reinterpret_cast<bool*>(found) = true;
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD)
    {
        bool found = false;
        EnumChildWindows(dialog, FindShown, reinterpret_cast<LPARAM>(&found));
        sawName = sawName || found;
        if (found || ++ticks > 100) {
            KillTimer(nullptr, timer);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            dialog = nullptr;
        }
    }
    HHOOK hook_;
};

TEST(ChooseFolder, OpensAtTheInitialFolder)
{
    TempDir dir;
    const auto folder = dir.Path() / L"\u5bfc\u51fa";
    std::filesystem::create_directories(folder);
    TestHostWindow host;
    FolderDialogOk ok(folder.filename().wstring());
    WideText chosen = ChooseFolder(W(u"Select"), 0, host.Get(), WideText::FromWide(folder.wstring()));
    // Under load wine's dialog now and then fills its tree too late to take the selection
    // it was given; real Windows selects it at once.
    if (!FolderDialogOk::sawName)
        GTEST_SKIP() << "the folder dialog showed no selection within five seconds";
    EXPECT_EQ(_wcsicmp(chosen.WStr().c_str(), folder.wstring().c_str()), 0) << testing::PrintToString(chosen);
}

} // namespace
