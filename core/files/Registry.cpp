/*
 * Wraps the W registry functions for callers that work in system-code-page text. Key paths and
 * value names are widened on the way in, and REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data is
 * converted between UTF-16 and the code page on each read and write. Every key is opened with
 * KEY_WOW64_32KEY and held in a unique_ptr that closes it when the call returns. The multi-text
 * pair shares the root lookup and OpenKey but keeps UTF-16 items instead of converting them.
 */
#include "Registry.h"

#include "core/text/CodePage.h"

#include <memory>

namespace {

struct KeyCloser {
    // Runs when a UniqueKey leaves scope, so every early return below still closes the key.
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

std::wstring Wide(std::string_view text) { return CodePageToWide(text, 0).WStr(); }

UniqueKey OpenKey(HKEY root, std::string_view subkey, REGSAM access)
{
    HKEY key = nullptr;
    // A null root from an invalid kind fails here without a registry call; the 32-bit view flag is
    // added to every requested access.
    if (!root || RegOpenKeyExW(root, Wide(subkey).c_str(), 0, access | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return nullptr;
    return UniqueKey(key);
}

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Every unit converted, terminators included (a REG_MULTI_SZ holds several).
std::vector<std::uint8_t> UnitsToCodePage(const wchar_t* units, int count)
{
    if (count <= 0)
        return {};
    // The first call measures with a null buffer and the second fills; a failed measure leaves the
    // result empty.
    int n = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
    std::vector<std::uint8_t> out(std::size_t(n > 0 ? n : 0));
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, units, count, reinterpret_cast<char*>(out.data()), n, nullptr, nullptr);
    return out;
}

// Only the given bytes are converted, so a text value is stored with terminators only when data
// already ends in them.
std::vector<wchar_t> CodePageToUnits(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    auto text = reinterpret_cast<const char*>(bytes.data());
    int n = MultiByteToWideChar(CP_ACP, 0, text, int(bytes.size()), nullptr, 0);
    std::vector<wchar_t> out(std::size_t(n > 0 ? n : 0));
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text, int(bytes.size()), out.data(), n);
    return out;
}

} // namespace

HKEY RegistryRootOfKind(int rootKind)
{
    // Kinds 1-5 map to the predefined roots; any other number gives a null HKEY, which OpenKey
    // turns into failure.
    switch (rootKind) {
    case 1: return HKEY_CLASSES_ROOT;
    case 2: return HKEY_CURRENT_CONFIG;
    case 3: return HKEY_CURRENT_USER;
    case 4: return HKEY_LOCAL_MACHINE;
    case 5: return HKEY_USERS;
    default: return nullptr;
    }
}

namespace {

// The value's type and stored bytes, as RegQueryValueExW gives them.
std::optional<RegistryValue> QueryRawValue(int rootKind, std::string_view subkey, std::string_view valueName)
{
    UniqueKey key = OpenKey(RegistryRootOfKind(rootKind), subkey, KEY_QUERY_VALUE);
    if (!key)
        return std::nullopt;
    std::wstring name = Wide(valueName);
    // The value may grow between the size query and the read: ask again until it fits.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The null-buffer query sets size to the value's current length on each attempt.
        DWORD type = REG_NONE, size = 0;
        if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        std::vector<std::uint8_t> raw(size);
        LONG status = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, raw.data(), &size);
        // The value grew after it was measured: measure again, up to four attempts in all, then
        // give up with nothing.
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        // The read reports the bytes it actually wrote, which may be fewer than measured.
        raw.resize(size);
        return RegistryValue{type, std::move(raw)};
    }
    return std::nullopt;
}

} // namespace

std::optional<RegistryValue> RegistryReadValue(int rootKind, std::string_view subkey, std::string_view valueName)
{
    auto value = QueryRawValue(rootKind, subkey, valueName);
    // Text data is taken as size / 2 UTF-16 units, so an odd last byte is left out; 8 bytes
    // holding "abc" and its terminator become 4 units, then 4 code-page bytes.
    if (value && IsTextType(value->type))
        value->data = UnitsToCodePage(reinterpret_cast<const wchar_t*>(value->data.data()), int(value->data.size() / 2));
    return value;
}

std::string RegistryReadText(int rootKind, std::string_view subkey, std::string_view valueName)
{
    auto value = RegistryReadValue(rootKind, subkey, valueName);
    // REG_MULTI_SZ is refused here; RegistryReadMultiText reads it.
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ))
        return {};
    std::string text(value->data.begin(), value->data.end());
    // The text stops at the first NUL, so "abc\0" gives "abc"; data without a NUL is kept whole.
    return text.substr(0, text.find('\0'));
}

bool RegistryWriteValue(int rootKind, std::string_view subkey, std::string_view valueName, std::uint32_t type,
                        std::span<const std::uint8_t> data)
{
    UniqueKey key = OpenKey(RegistryRootOfKind(rootKind), subkey, KEY_SET_VALUE);
    if (!key)
        return false;
    std::wstring name = Wide(valueName);
    LONG status;
    // Text types are converted to UTF-16 and their length passed in bytes (units × 2); other types
    // are written byte for byte.
    if (IsTextType(type)) {
        std::vector<wchar_t> units = CodePageToUnits(data);
        status = RegSetValueExW(key.get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(units.data()),
                                DWORD(units.size() * sizeof(wchar_t)));
    } else {
        status = RegSetValueExW(key.get(), name.c_str(), 0, type, data.data(), DWORD(data.size()));
    }
    return status == ERROR_SUCCESS;
}

std::vector<std::string> RegistryEnumSubkeys(int rootKind, std::string_view subkey, std::uint32_t nameBufferSize)
{
    std::vector<std::string> names;
    UniqueKey key = OpenKey(RegistryRootOfKind(rootKind), subkey, KEY_ENUMERATE_SUB_KEYS);
    // A zero buffer size would make every name too long, so nothing is listed.
    if (!key || nameBufferSize == 0)
        return names;
    std::vector<wchar_t> buffer(nameBufferSize);
    for (DWORD index = 0;; ++index) {
        // RegEnumKeyExW overwrites size with the name's length, so it is reset to the buffer size
        // before each call.
        DWORD size = nameBufferSize;
        LONG status = RegEnumKeyExW(key.get(), index, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            continue;  // a name longer than the buffer: skipped rather than cut
        // ERROR_NO_MORE_ITEMS after the last subkey, or any other failure, ends the list.
        if (status != ERROR_SUCCESS)
            break;
        // On success size counts the name's characters without its terminator.
        names.push_back(WideToCodePage(WideText::FromWide(std::wstring_view(buffer.data(), size)), 0));
    }
    return names;
}

std::optional<std::vector<std::wstring>> RegistryReadMultiText(int rootKind, std::string_view subkey,
                                                               std::string_view valueName)
{
    const auto value = QueryRawValue(rootKind, subkey, valueName);
    if (!value || value->type != REG_MULTI_SZ)
        return std::nullopt;
    // The stored value need not end in its terminators: read only what it holds.
    std::vector<std::wstring> items;
    std::wstring current;
    // Units are assembled little-endian from byte pairs; a trailing odd byte is ignored.
    for (std::size_t i = 0; i + 1 < value->data.size(); i += 2) {
        const auto unit = wchar_t(value->data[i] | (value->data[i + 1] << 8));
        if (unit != L'\0') {
            current += unit;
        } else if (!current.empty()) {
            items.push_back(std::move(current));
            current.clear();
        }
    }
    // A last item with no NUL after it is still kept.
    if (!current.empty())
        items.push_back(std::move(current));
    return items;
}

bool RegistryWriteMultiText(int rootKind, std::string_view subkey, std::string_view valueName,
                            const std::vector<std::wstring>& items)
{
    UniqueKey key = OpenKey(RegistryRootOfKind(rootKind), subkey, KEY_SET_VALUE);
    if (!key)
        return false;
    std::vector<wchar_t> units;
    for (const std::wstring& item : items) {
        if (item.empty())
            continue;  // an empty item would end the list early
        units.insert(units.end(), item.begin(), item.end());
        units.push_back(L'\0');
    }
    // A final NUL closes the list: {"a", "b"} is stored as "a\0b\0\0", 5 units or 10 bytes, and an
    // empty list as a single NUL of 2 bytes.
    units.push_back(L'\0');
    return RegSetValueExW(key.get(), Wide(valueName).c_str(), 0, REG_MULTI_SZ,
                          reinterpret_cast<const BYTE*>(units.data()), DWORD(units.size() * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}
