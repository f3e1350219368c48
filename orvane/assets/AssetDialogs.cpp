/*
 * Fills gAssetDialogs with the real message box, export dialog and pop-up menu, all owned by the
 * main window. It runs during static initialisation through kDialogsReady, and ResetAssetDialogs
 * puts the real members back after a test replaced them; the lambdas read gMainWindowHandle only
 * when called, so a window made later is seen.
 */
#include "orvane/assets/AssetDialogs.h"

#include "core/files/SystemServices.h"
#include "core/ui/FileDialog.h"
#include "orvane/shell/MainForm.h"

AssetDialogs gAssetDialogs;

namespace {

FileDialog& ExportDialog()
{
    static FileDialog dialog;
    return dialog;
}

} // namespace

void ResetAssetDialogs()
{
    gAssetDialogs.Message = [](const WideText& text, UINT style, const WideText& caption) {
        return MessageBoxWide(text, style, caption, gMainWindowHandle);
    };
    gAssetDialogs.ExportFile = [](const WideText& filter, const WideText& defaultExtension, WideText& name) {
        FileDialog& dialog = ExportDialog();
        dialog.Setup(W(u"Export File "), filter, 1, WideText(), name, defaultExtension, OFN_OVERWRITEPROMPT);
        if (!dialog.ShowSave(gMainWindowHandle))
            return false;
        name = dialog.FileName();
        return true;
    };
    gAssetDialogs.PopupMenu = [](HMENU menu, POINT at) {
        // TPM_RETURNCMD makes the call return the chosen id, 0 when nothing was chosen, instead of
        // sending a command message.
        return int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, gMainWindowHandle,
                                  nullptr));
    };
}

namespace {
const bool kDialogsReady = (ResetAssetDialogs(), true);
} // namespace
