#include "FileDialog.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"

#include <dlgs.h>
#include <gtest/gtest.h>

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
    }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
    static inline int activations = 0;
    static inline std::wstring answer;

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
                    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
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
    EXPECT_EQ(ChooseFolder(W(u"选择文件夹 Choose a folder"), host.Get()), W(u""));
    EXPECT_GT(DialogAnswerer::activations, before);
}

} // namespace
