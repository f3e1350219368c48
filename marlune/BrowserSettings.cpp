/*
 * Reads and writes integer settings as REG_DWORD values under the current user's key, and builds
 * the window placement from them. Reading falls back to the default for a value that is missing,
 * of another type or not 4 bytes long. Writing tries the value first and, when that fails, creates
 * the key and tries once more. ReadBrowserPlacement and WriteBrowserPlacement use the value names
 * x, y, w, h and mode.
 */
#include "BrowserSettings.h"

#include "core/files/Registry.h"
#include "core/text/CodePage.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kCurrentUser = 3;

bool CreateKey(std::string_view key)
{
    HKEY handle = nullptr;
    const std::wstring path = CodePageToWide(key, 0).WStr();
    // KEY_WOW64_32KEY asks for the 32-bit view of the registry; only KEY_SET_VALUE is needed, as
    // the key is closed at once.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

} // namespace

int ReadBrowserSetting(std::string_view key, std::string_view name, int defaultValue)
{
    const auto value = RegistryReadValue(kCurrentUser, key, name);
    if (!value || value->type != REG_DWORD || value->data.size() != 4)
        return defaultValue;
    std::int32_t number = 0;
    // The 4 bytes become a signed number, so a stored 0xFFFFFFFF reads as -1.
    std::memcpy(&number, value->data.data(), 4);
    return number;
}

bool WriteBrowserSetting(std::string_view key, std::string_view name, int value)
{
    const std::int32_t number = value;
    std::uint8_t bytes[4];
    std::memcpy(bytes, &number, 4);
    if (RegistryWriteValue(kCurrentUser, key, name, REG_DWORD, bytes))
        return true;
    return CreateKey(key) && RegistryWriteValue(kCurrentUser, key, name, REG_DWORD, bytes);
}

BrowserPlacement ReadBrowserPlacement(std::string_view key, int defaultWidth, int defaultHeight)
{
    BrowserPlacement p;
    p.width = ReadBrowserSetting(key, "w", defaultWidth);
    p.height = ReadBrowserSetting(key, "h", defaultHeight);
    // A width under 400, a stored 0 or negative one included, becomes 800, not defaultWidth.
    if (p.width < 400)
        p.width = 800;
    if (p.height < 300)
        p.height = 600;
    p.x = ReadBrowserSetting(key, "x", 50);
    p.y = ReadBrowserSetting(key, "y", 50);
    p.reportView = ReadBrowserSetting(key, "mode", 0) == 1;
    return p;
}

bool WriteBrowserPlacement(std::string_view key, const BrowserPlacement& placement)
{
    struct Value {
        std::string_view name;
        int number;
    };
    const Value values[] = {{"x", placement.x}, {"y", placement.y}, {"w", placement.width},
                            {"h", placement.height}, {"mode", placement.reportView ? 1 : 0}};
    bool ok = true;
    // The write comes before && ok, so one failure does not skip the remaining values; ok records
    // whether any failed.
    for (const Value& v : values)
        ok = WriteBrowserSetting(key, v.name, v.number) && ok;
    return ok;
}
