// The file side and message boxes of the plug-in reader on Windows.
#include "PluginHost.h"

#include "core/text/CodePage.h"
#include "core/files/PathHelpers.h"
#include "core/files/UniqueHandle.h"

#include <algorithm>
#include <new>
#include <windows.h>

namespace {

// Goes through FsPathOf so the wide-character Windows calls below get the name as a wide string.
std::wstring WidePath(const std::string& path)
{
    return FsPathOf(path).wstring();
}

} // namespace

// Returns a default stamp for a missing path or a folder. Otherwise size and time are each put
// together from two 32-bit halves, with the write time in FILETIME ticks.
FileStamp StatPluginFile(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {};
    std::int64_t size = std::int64_t(std::uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    std::int64_t time = std::int64_t(std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 |
                                     data.ftLastWriteTime.dwLowDateTime);
    return {true, size, time};
}

namespace {

template <class Bytes>
bool ReadInto(const std::string& path, Bytes& into)
{
    // Sharing write access lets the file be read while another program holds it open for writing.
    // The sequential-scan flag fits the single front-to-back read below.
    UniqueHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid())
        return false;
    LARGE_INTEGER size{};
    // Sizes above half of SIZE_MAX are refused before resize is tried.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || std::uint64_t(size.QuadPart) > SIZE_MAX / 2)
        return false;
    try {
        into.resize(std::size_t(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return false;  // larger than the address space left (the 32-bit program)
    }
    std::size_t done = 0;
    while (done < into.size()) {
        // ReadFile takes a 32-bit count, so reads go in pieces of at most 1 GiB.
        DWORD chunk = DWORD(std::min<std::size_t>(into.size() - done, 1u << 30));
        DWORD got = 0;
        // Zero bytes read before the size is reached means the file ended early. Returning false
        // keeps the loop from spinning.
        if (!ReadFile(file.Get(), into.data() + done, chunk, &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace

bool ReadPluginFile(const std::string& path, ByteBuffer& into)
{
    return ReadInto(path, into);
}

bool ReadPluginFile(const std::string& path, std::vector<std::uint8_t>& into)
{
    return ReadInto(path, into);
}

// The text is in code page 936. It is widened for MessageBoxW, and the result is true only when
// Yes is pressed.
bool AskYesNoGbk(const std::string& gbkText)
{
    WideText text = CodePageToWide(gbkText, 936);
    return MessageBoxW(nullptr, text.WStr().c_str(), L"Messages", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Converts the same way, then shows a box with only an OK button and waits for it.
void ShowOkGbk(const std::string& gbkText)
{
    WideText text = CodePageToWide(gbkText, 936);
    MessageBoxW(nullptr, text.WStr().c_str(), L"Messages", MB_OK);
}
