/*
 * Runs the real system open, save and folder dialogs modally on the test thread, closing each
 * through a thread CBT hook or SystemDialogAnswerer. The checks cover what FileDialog keeps in its
 * name buffer before and after a show, how its flags and filter index change across set-ups, and
 * what ChooseFolder returns on cancel and on OK from an initial folder given in several path
 * forms.
 */
#include "FileDialog.h"
#include "core/testing/TestSupport.h"
#include "core/testing/UiTestSupport.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using testing_support::MakeLastAccessOld;
using testing_support::SystemDialogAnswerer;
using testing_support::TempDir;
using testing_support::TestHostWindow;

// Answers every dialog box this thread activates, so the modal dialogs return: with Cancel,
// or with OK after typing gAnswer into the file name box when one is set.
class DialogAnswerer {
public:
    // A hook for this thread only is enough, as the modal dialog runs its loop on the caller's
    // thread. It must exist before the show call, since activation happens inside that call.
    DialogAnswerer() { hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId()); }
    ~DialogAnswerer()
    {
        UnhookWindowsHookEx(hook_);
        // The statics are shared by all instances, so they are reset here to keep one test's
        // answer from reaching the next. activations keeps counting, and tests compare it before
        // and after.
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
        // For HCBT_ACTIVATE, wp is the window being activated; #32770 is the standard dialog
        // class.
        if (code == HCBT_ACTIVATE) {
            wchar_t className[64] = {};
            auto window = reinterpret_cast<HWND>(wp);
            GetClassNameW(window, className, 64);
            if (std::wstring(className) == L"#32770") {
                ++activations;
                // cmb13 is the name box of the explorer-style dialog and edt1 that of the older
                // style. The folder browser has neither, so it gets Cancel, or OK when pressOk is
                // set.
                HWND nameBox = GetDlgItem(window, cmb13) ? GetDlgItem(window, cmb13) : GetDlgItem(window, edt1);
                if (!answer.empty() && nameBox) {
                    SetWindowTextW(nameBox, answer.c_str());
                    // Posted, not sent, so OK is handled after activation finishes, with the typed
                    // name in place.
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
    // The set-up keeps the initial name with its folder; only the show strips it.
    dialog.Setup(W(u"Save equip code"), W(u"TXT|*.txt"), 1, W(u"C:\\"), W(u"C:\\代码\\装备.txt"), W(u"txt"), 0);
    EXPECT_EQ(dialog.FileName(), W(u"C:\\代码\\装备.txt"));  // the set-up keeps the folder
    DialogAnswerer answerer;
    int before = DialogAnswerer::activations;
    EXPECT_FALSE(dialog.ShowSave(host.Get()));
    // A grown count proves a dialog really came up, not that the show failed early.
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
    // OK after typing a full path in the temporary folder; FileName then gives that whole path.
    DialogAnswerer::answer = dir.WPath("音乐.txt").WStr();
    ASSERT_TRUE(dialog.ShowSave(host.Get()));
    EXPECT_EQ(dialog.FileName(), dir.WPath("音乐.txt"));

    DialogAnswerer::answer.clear();
    // The next show offers only the name, and cancelling leaves it there.
    EXPECT_FALSE(dialog.ShowSave(host.Get()));
    EXPECT_EQ(dialog.FileName(), W(u"音乐.txt"));
}

TEST(FileDialog, FlagsOnlyGrowAndLongNamesAreCut)
{
    FileDialog dialog;
    // A new dialog starts with just these two flags; each set-up ORs its extra flags in, and the
    // last filter index wins.
    EXPECT_EQ(dialog.Flags(), DWORD(OFN_EXPLORER | OFN_HIDEREADONLY));
    dialog.Setup(W(u"t"), W(u"A|*.a"), 1, W(u""), W(u""), W(u""), OFN_OVERWRITEPROMPT);
    dialog.Setup(W(u"t"), W(u"A|*.a"), 2, W(u""), W(u""), W(u""), OFN_PATHMUSTEXIST);
    EXPECT_EQ(dialog.Flags(), DWORD(OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST));
    EXPECT_EQ(dialog.FilterIndex(), 2u);

    dialog.Setup(W(u"t"), W(u"A|*.a"), 1, W(u""), W(std::u16string(600, u'x')), W(u""), 0);
    // A 600-unit name is cut to 519 units, so the terminator keeps the last place of the buffer.
    EXPECT_EQ(WideLength(dialog.FileName()), int(FileDialog::kFileNameUnits - 1));
}

TEST(FileDialog, SharedDialogsStartEmpty)
{
    // The four shared dialogs are default-made, so each name buffer is empty.
    for (const auto& d : gFileDialogs)
        EXPECT_EQ(d.FileName(), W(u""));
}

TEST(ChooseFolder, CancelGivesAnEmptyText)
{
    TestHostWindow host;
    DialogAnswerer answerer;
    int before = DialogAnswerer::activations;
    EXPECT_EQ(ChooseFolder(W(u"选择文件夹 Choose a folder"), 0, host.Get()), W(u""));
    // The count shows the folder browser came up and was cancelled, giving an empty text.
    EXPECT_GT(DialogAnswerer::activations, before);
}

// The dialog as it comes up shows the folder selected, and OK as offered gives that folder:
// whatever form the path has, and though the folders above it were not read since they last
// changed.
TEST(ChooseFolder, OpensAtTheInitialFolder)
{
    TempDir dir;
    // A nested folder whose names have spaces and non-ASCII characters.
    const auto parent = dir.Path() / L"\u5bfc\u51fa exports";
    const auto folder = parent / L"Textures folder";
    std::filesystem::create_directories(folder);
    const std::wstring plain = folder.wstring();
    std::wstring slashed = plain;
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    wchar_t shortForm[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(plain.c_str(), shortForm, MAX_PATH), 0u);
    TestHostWindow host;
    // Four forms of one folder: plain, with a trailing backslash, with forward slashes and in
    // short form.
    for (const std::wstring& form : {plain, plain + L"\\", slashed, std::wstring(shortForm)}) {
        // Repeated for each form, so every try starts with the folders above in the same state.
        ASSERT_TRUE(MakeLastAccessOld(dir.Path().wstring()));
        ASSERT_TRUE(MakeLastAccessOld(parent.wstring()));
        SystemDialogAnswerer answerer;
        const WideText chosen = ChooseFolder(W(u"Select"), 0, host.Get(), WideText::FromWide(form));
        // Exactly one dialog was shown. The checks below read selectedItem as the selected tree
        // item's name followed by its parent's.
        ASSERT_EQ(SystemDialogAnswerer::shown.size(), 1u) << testing::PrintToString(form);
        const auto& selected = SystemDialogAnswerer::shown[0].selectedItem;
        ASSERT_GE(selected.size(), 2u) << testing::PrintToString(form);
        EXPECT_EQ(selected[0], folder.filename().wstring()) << testing::PrintToString(form);
        EXPECT_EQ(selected[1], parent.filename().wstring()) << testing::PrintToString(form);
        // Compared without case: OK as offered must give the plain path, whatever form went in.
        EXPECT_EQ(_wcsicmp(chosen.WStr().c_str(), plain.c_str()), 0) << testing::PrintToString(chosen);
    }
}

} // namespace
