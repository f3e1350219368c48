#include "NifViewerFolders.h"

#include "core/files/Registry.h"
#include "core/text/CodePage.h"

#include <algorithm>
#include <windows.h>

namespace {

bool SameFolder(const std::wstring& a, const std::wstring& b)
{
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), int(a.size()), b.data(), int(b.size())) ==
           CSTR_EQUAL;
}

} // namespace

void AddNifViewerTextureFolders(const std::vector<std::string>& folders)
{
    // The value is read and written in UTF-16: folders the user added outside the system
    // code page must come back as they were.
    const std::string root = "Software\\NifTools";
    for (const std::string& sub : RegistryEnumSubkeys(3, root)) {
        const std::string key = root + "\\" + sub + "\\Render Settings";
        auto items = RegistryReadMultiText(3, key, "Texture Folders");
        if (!items)
            continue;
        bool added = false;
        for (const std::string& folder : folders) {
            const std::wstring wide = CodePageToWide(folder, 0).WStr();
            if (std::none_of(items->begin(), items->end(), [&](const std::wstring& f) { return SameFolder(f, wide); })) {
                items->push_back(wide);
                added = true;
            }
        }
        if (added)
            (void)RegistryWriteMultiText(3, key, "Texture Folders", *items);
    }
}
