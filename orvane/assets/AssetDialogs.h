// The asset browser's questions to the user, replaceable so that tests answer them.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <functional>

struct AssetDialogs {
    // The pressed button's code minus 1 (MessageBoxWide).
    std::function<int(const WideText& text, UINT style, const WideText& caption)> Message;
    // The export dialog titled "Export File ": filter "DESC|*.ext", default extension ".ext",
    // name the suggested full path; true and name replaced when the user confirmed.
    std::function<bool(const WideText& filter, const WideText& defaultExtension, WideText& name)> ExportFile;
    // A pop-up menu at the screen point; the chosen item's id, 0 for none.
    std::function<int(HMENU menu, POINT at)> PopupMenu;
};
extern AssetDialogs gAssetDialogs;
// The real dialogs, owned by the main window.
void ResetAssetDialogs();
#endif
