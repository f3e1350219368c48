/*
 * Checks a FileDialog through a real modal save box and through its set-up state. A thread-local
 * CBT hook cancels each dialog as soon as it is activated, so ShowSave returns instead of waiting
 * for a user. The cancel test needs a host window and creates the canceller after Setup. The other
 * tests read the object's fields without showing anything.
 */
#include "core/FileDialog.h"
#include "core/testing/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestHostWindow;

// Cancels every dialog box that this thread activates, so the modal dialogs return.
class DialogCanceller {
public:
    // The hook is limited to this thread, so only dialogs the test itself opens are cancelled; it
    // lasts as long as the object.
    DialogCanceller() { hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId()); }
    ~DialogCanceller() { UnhookWindowsHookEx(hook_); }
    DialogCanceller(const DialogCanceller&) = delete;
    DialogCanceller& operator=(const DialogCanceller&) = delete;
    // Counts cancelled dialogs across all instances; tests compare it before and after a show,
    // since earlier tests may already have raised it.
    static inline int activations = 0;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
    {
        if (code == HCBT_ACTIVATE) {
            wchar_t className[64] = {};
            auto window = reinterpret_cast<HWND>(wp);
            GetClassNameW(window, className, 64);
            // Only windows of this class are cancelled, so the test host and other windows
            // activate normally.
            if (std::wstring(className) == L"#32770") {
                ++activations;
                // Posted rather than sent, so the dialog handles the cancel from its own message
                // queue once activation is done.
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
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
    DialogCanceller canceller;
    int before = DialogCanceller::activations;
    EXPECT_FALSE(dialog.ShowSave(host.Get()));
    EXPECT_GT(DialogCanceller::activations, before);
    EXPECT_EQ(dialog.FileName(), W(u"装备.txt"));  // the show offered only the name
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

} // namespace
