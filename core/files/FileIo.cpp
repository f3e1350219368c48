/*
 * Reads and writes whole files by UTF-16 path, on Windows through the Win32 file calls and
 * elsewhere through the standard streams. Reads return an empty array on any failure. A write goes
 * to a ".orvtmp" file beside the target, which is flushed and then renamed over the target, and
 * the temporary file is removed when a step fails. ToFsPath and FromFsPath convert between
 * WideText and std::filesystem paths for the other file helpers.
 */
#include "FileIo.h"

#include "core/text/CodePage.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include "UniqueHandle.h"
#include <windows.h>
#endif

// Both directions go through the native form, which needs no conversion that could throw:
// the host's own UTF-8 codec replaces what is not valid (a lone surrogate, a file name in
// another code page) where std::filesystem would throw filesystem_error.
std::filesystem::path ToFsPath(const WideText& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.WStr());
#else
    return std::filesystem::path(WideToUtf8(path));
#endif
}

WideText FromFsPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return WideText::FromWide(path.native());
#else
    return Utf8ToWide(path.native(), false);
#endif
}

#ifdef _WIN32

std::vector<std::uint8_t> ReadFileBytesWide(const WideText& path)
{
    // Shared read and write lets the file be read while another program holds it open for writing.
    UniqueHandle file(CreateFileW(path.WStr().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return {};
    LARGE_INTEGER size{};
    // A size above SIZE_MAX / 2 is refused, so the cast to size_t below cannot wrap on a 32-bit
    // build.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || std::uint64_t(size.QuadPart) > SIZE_MAX / 2)
        return {};
    std::vector<std::uint8_t> bytes(std::size_t(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // ReadFile takes a DWORD count, so the file is read in pieces of at most 1 GiB (1 << 30
        // bytes).
        DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file.Get(), bytes.data() + done, chunk, &got, nullptr) || got == 0)
            return {};  // a short read is a failure, not a shorter file
        done += got;
    }
    return bytes;
}

bool WriteFileBytesAtomic(const WideText& path, std::span<const std::uint8_t> bytes)
{
    std::wstring target = path.WStr();
    std::wstring temp = target + L".orvtmp";
    {
        // The temporary file sits beside the target, so the final move stays on one volume; it is
        // opened with no sharing while it is written.
        UniqueHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid())
            return false;
        std::size_t done = 0;
        bool ok = true;
        while (ok && done < bytes.size()) {
            DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
            DWORD put = 0;
            ok = WriteFile(file.Get(), bytes.data() + done, chunk, &put, nullptr) && put == chunk;
            done += put;
        }
        // The handle is closed before the delete, since deleting the file while this handle is
        // still open would fail.
        if (!ok || !FlushFileBuffers(file.Get())) {
            file.Reset();
            DeleteFileW(temp.c_str());
            return false;
        }
    }
    // Replaces any existing target; with write-through the call returns only once the move has
    // reached the disk.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

#else

std::vector<std::uint8_t> ReadFileBytesWide(const WideText& path)
{
    std::error_code ec;
    // Refuses folders and other entries that are not regular files, so a folder gives an empty
    // array as on Windows.
    if (!std::filesystem::is_regular_file(ToFsPath(path), ec))
        return {};
    std::ifstream in(ToFsPath(path), std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size < 0)
        return {};
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return {};
    return bytes;
}

bool WriteFileBytesAtomic(const WideText& path, std::span<const std::uint8_t> bytes)
{
    auto target = ToFsPath(path);
    auto temp = target;
    temp += ".orvtmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) || !out.flush()) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    // std::filesystem::rename replaces an existing target file.
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

#endif
