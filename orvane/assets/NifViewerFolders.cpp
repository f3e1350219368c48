/*
 * Adds texture folders to every subkey under HKEY_CURRENT_USER\Software\NifTools that holds a
 * REG_MULTI_SZ "Texture Folders" value in its "Render Settings" key. A key without that value, or
 * with another type, is left alone, and no value is created. The value is rewritten only when at
 * least one folder was missing from it, matched without regard to case.
 */
#include "NifViewerFolders.h"

#include "core/files/Registry.h"

#include <algorithm>
#include <windows.h>

namespace {

// Each byte is taken as one char. Empty strings from consecutive NULs are dropped, and a last
// string without a NUL is still kept.
std::vector<std::string> SplitMultiString(const std::vector<std::uint8_t>& data)
{
    std::vector<std::string> items;
    std::string current;
    for (std::uint8_t b : data) {
        if (b != 0) {
            current += char(b);
        } else if (!current.empty()) {
            items.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty())
        items.push_back(std::move(current));
    return items;
}

// Compared in the invariant locale, ignoring case, so "C:\Tex" and "c:\tex" match.
bool SameFolder(const std::string& a, const std::string& b)
{
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), int(a.size()), b.data(), int(b.size())) ==
           CSTR_EQUAL;
}

} // namespace

void AddNifViewerTextureFolders(const std::vector<std::string>& folders)
{
    const std::string root = "Software\\NifTools";
    for (const std::string& sub : RegistryEnumSubkeys(HKEY_CURRENT_USER, root)) {
        const std::string key = root + "\\" + sub + "\\Render Settings";
        const auto value = RegistryReadValue(3, key, "Texture Folders");
        if (!value || value->type != REG_MULTI_SZ)
            continue;
        std::vector<std::string> items = SplitMultiString(value->data);
        bool added = false;
        for (const std::string& folder : folders) {
            // Folders added in this loop count as well, so a folder given twice is added once.
            if (std::none_of(items.begin(), items.end(), [&](const std::string& f) { return SameFolder(f, folder); })) {
                items.push_back(folder);
                added = true;
            }
        }
        if (!added)
            continue;
        // Each item ends with a NUL and one more NUL closes the list, as REG_MULTI_SZ requires.
        std::vector<std::uint8_t> data;
        for (const std::string& item : items) {
            data.insert(data.end(), item.begin(), item.end());
            data.push_back(0);
        }
        data.push_back(0);
        (void)RegistryWriteValue(3, key, "Texture Folders", REG_MULTI_SZ, data);
    }
}
