// Registry values under a numbered root key, as a 32-bit program sees them: every key is
// opened in the 32-bit view, so the 64-bit build reads "SOFTWARE\Bethesda Softworks\..."
// where the games' 32-bit installers wrote it.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Root key kinds: 1 HKEY_CLASSES_ROOT, 2 HKEY_CURRENT_CONFIG, 3 HKEY_CURRENT_USER,
// 4 HKEY_LOCAL_MACHINE, 5 HKEY_USERS; any other number is invalid.
[[nodiscard]] HKEY RegistryRootOfKind(int rootKind);

// Value data as an 8-bit program reads it: texts (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) in
// the system code page with their terminators, other types as stored.
struct RegistryValue {
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> data;
};

// Subkey paths and value names are system-code-page texts. Nothing when the kind is
// invalid, the key cannot be opened or the value cannot be read.
[[nodiscard]] std::optional<RegistryValue> RegistryReadValue(int rootKind, std::string_view subkey,
                                                             std::string_view valueName);
// A text value (REG_SZ or REG_EXPAND_SZ, unexpanded) up to its terminator; empty when
// absent or of another type.
[[nodiscard]] std::string RegistryReadText(int rootKind, std::string_view subkey, std::string_view valueName);
// Writes into an existing key (which is never created); data of the text types is given in
// the system code page. False on an invalid kind, a missing key or a failed write.
[[nodiscard]] bool RegistryWriteValue(int rootKind, std::string_view subkey, std::string_view valueName,
                                      std::uint32_t type, std::span<const std::uint8_t> data);
// The names of the key's subkeys; empty when it has none or cannot be opened. Names longer
// than nameBufferSize characters are skipped.
[[nodiscard]] std::vector<std::string> RegistryEnumSubkeys(int rootKind, std::string_view subkey,
                                                           std::uint32_t nameBufferSize = 1000);

// A REG_MULTI_SZ value as UTF-16 items (empty items dropped), so texts outside the system
// code page come back whole; nothing when absent or of another type.
[[nodiscard]] std::optional<std::vector<std::wstring>> RegistryReadMultiText(int rootKind, std::string_view subkey,
                                                                             std::string_view valueName);
// Writes the items as one REG_MULTI_SZ value in UTF-16 into an existing key.
[[nodiscard]] bool RegistryWriteMultiText(int rootKind, std::string_view subkey, std::string_view valueName,
                                          const std::vector<std::wstring>& items);
#endif
