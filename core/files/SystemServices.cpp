/*
 * Wraps shell execution, message boxes, the memory snapshot, byte-size text and whole-file writes
 * so that callers can pass system-code-page strings or WideText. Narrow texts are widened with
 * CodePageToWide and code page 0 before each wide Win32 call, and wide results are narrowed back
 * with WideToCodePage. An absent optional text stays absent to the end: it reaches ShellExecuteW
 * as a null pointer, not as an empty string.
 */
#include "SystemServices.h"

#include "core/text/CodePage.h"
#include "FileIo.h"

#include <shellapi.h>
#include <shlwapi.h>

namespace {

std::optional<std::wstring> WideOf(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    return CodePageToWide(*text, 0).WStr();
}

// The pointer is valid only as long as the optional it reads.
const wchar_t* PointerOf(const std::optional<std::wstring>& text) { return text ? text->c_str() : nullptr; }

} // namespace

INT_PTR ShellExecuteText(HWND owner, std::optional<std::string_view> operation, std::optional<std::string_view> file,
                         std::optional<std::string_view> parameters, std::optional<std::string_view> directory,
                         int showCommand)
{
    // The wide copies live in locals until ShellExecuteW returns, so the pointers passed to it
    // stay valid for the whole call.
    auto op = WideOf(operation), f = WideOf(file), params = WideOf(parameters), dir = WideOf(directory);
    return reinterpret_cast<INT_PTR>(
        ShellExecuteW(owner, PointerOf(op), PointerOf(f), PointerOf(params), PointerOf(dir), showCommand));
}

int MessageBoxWide(const WideText& text, UINT style, std::optional<WideText> caption, HWND owner)
{
    WideText title = caption ? *caption : MultiByteToWideText("Messages", 936);
    int pressed = MessageBoxW(owner, text.WStr().c_str(), title.WStr().c_str(), style);
    // MessageBoxW returns 0 on failure and the button ID otherwise, so IDOK (1) becomes 0 and a
    // failure becomes -1.
    return pressed > 0 ? pressed - 1 : -1;
}

int MessageBoxAnsi(std::string_view text, UINT style, std::optional<std::string_view> caption, HWND owner)
{
    std::optional<WideText> title;
    if (caption)
        title = CodePageToWide(*caption, 0);
    return MessageBoxWide(CodePageToWide(text, 0), style, title, owner);
}

MEMORYSTATUSEX GetMemoryStatus()
{
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx needs dwLength set before the call; its result is not checked, so a
    // failure leaves the zeroed fields.
    status.dwLength = sizeof(status);
    GlobalMemoryStatusEx(&status);
    return status;
}

std::string FormatByteSize(std::uint64_t bytes)
{
    wchar_t buffer[130]{};
    // A null return from StrFormatByteSizeW gives an empty string.
    if (!StrFormatByteSizeW(LONGLONG(bytes), buffer, UINT(std::size(buffer))))
        return {};
    return WideToCodePage(WideText::FromWide(buffer), 0);
}

std::int64_t WriteBytesToFile(const WideText& path, std::span<const std::uint8_t> bytes, DWORD attributes)
{
    WideText target = WideCutAtNul(path, false);
    if (!WriteFileBytesAtomic(target, bytes))
        return -1;
    // Attributes are set only after a successful write, and neither FILE_ATTRIBUTE_NORMAL nor 0
    // leads to a call; the byte count is returned whatever SetFileAttributesW does.
    if (attributes != FILE_ATTRIBUTE_NORMAL && attributes != 0)
        SetFileAttributesW(target.WStr().c_str(), attributes);
    return std::int64_t(bytes.size());
}
