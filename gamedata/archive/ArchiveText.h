// Texts of archive paths: "\"-separated, compared after the 8-bit lower-casing that the
// archives' own tools use (A to Z only; a byte of 0x80 or more starts a two-byte character
// whose second byte is left alone).
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

[[nodiscard]] std::string LowerArchiveText(std::string_view text);
// Whether LowerArchiveText(text) equals lower, without building the lower-case copy.
[[nodiscard]] bool LowerArchiveTextEquals(std::string_view text, std::string_view lower);
// A 64-bit hash of LowerArchiveText(text), for name indexes.
[[nodiscard]] std::uint64_t LowerArchiveTextHash(std::string_view text);

// Every "\" ends a component (which may be empty); the text after the last "\" is a
// component only when it is not empty.
[[nodiscard]] std::vector<std::string_view> SplitArchivePath(std::string_view path, char separator = '\\');

// The text after the last "\" (all of it when there is none).
[[nodiscard]] std::string_view NameOfPath(std::string_view path);
// The text before the last "\" (empty when there is none).
[[nodiscard]] std::string_view FolderOfPath(std::string_view path);
// One leading "\" dropped, then the text after the first "\" (the text itself when none follows).
[[nodiscard]] std::string_view StripFirstComponent(std::string_view path);
// The text before the first "\" (all of it when there is none).
[[nodiscard]] std::string_view FirstComponent(std::string_view path);
// The text after the last "." (empty when there is none).
[[nodiscard]] std::string_view ExtensionOfName(std::string_view name);

// An entry name as UTF-16: UTF-8 when the bytes are valid UTF-8 (BA2 names, and BSAs of
// newer tools), else the system code page (BSA names, and cp1252 names that tools wrote
// into BA2s as they were). Every byte decodes: nothing is dropped or refused.
[[nodiscard]] WideText ArchiveNameToWide(std::string_view name);
