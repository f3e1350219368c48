// Small system services: shell execution, message boxes, the memory snapshot and byte-size
// text, whole-file writes.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// ShellExecute with the system-code-page texts (an absent one passed as null); the shell's
// instance value, greater than 32 on success. The file is one item, never split into
// arguments; parameters built from outside texts take QuoteCommandLineArgument.
INT_PTR ShellExecuteText(HWND owner, std::optional<std::string_view> operation, std::optional<std::string_view> file,
                         std::optional<std::string_view> parameters = std::nullopt,
                         std::optional<std::string_view> directory = std::nullopt, int showCommand = SW_SHOWNORMAL);

// The pressed button's code minus 1 (0 OK, 1 Cancel, 5 Yes, 6 No); -1 when no box could
// be shown. Without a caption the box says "Messages".
int MessageBoxWide(const WideText& text, UINT style, std::optional<WideText> caption = std::nullopt,
                   HWND owner = nullptr);
int MessageBoxAnsi(std::string_view text, UINT style, std::optional<std::string_view> caption = std::nullopt,
                   HWND owner = nullptr);

[[nodiscard]] MEMORYSTATUSEX GetMemoryStatus();
// "1.50 GB" and the like, in the system code page.
[[nodiscard]] std::string FormatByteSize(std::uint64_t bytes);

// Creates or replaces the file (its folder must exist) with the bytes; the number of bytes
// written, or -1. A failed write leaves an existing file as it was.
std::int64_t WriteBytesToFile(const WideText& path, std::span<const std::uint8_t> bytes,
                              DWORD attributes = FILE_ATTRIBUTE_NORMAL);
#endif
