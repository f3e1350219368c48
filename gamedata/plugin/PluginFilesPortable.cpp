// The file side of the plug-in reader on hosts other than Windows (the host build and its tests).
#ifndef _WIN32

#include "PluginHost.h"

#include "core/files/PathHelpers.h"

#include <algorithm>
#include <new>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <sys/mman.h>

FileStamp StatPluginFile(const std::string& path)
{
    std::error_code ec;
    auto p = FsPathOf(path);
    auto size = std::filesystem::file_size(p, ec);
    if (ec)
        return {};
    auto time = std::filesystem::last_write_time(p, ec);
    if (ec)
        return {};
    return {true, std::int64_t(size), std::int64_t(time.time_since_epoch().count())};
}

namespace {

// A large file read into fresh memory costs more in page faults and page-table walks than
// in copying, when every 4 KiB page is faulted in on its own: ask for large pages for the
// whole 2 MiB stretches of the buffer, before anything touches them.
void PreferLargePages(std::uint8_t* data, std::size_t size)
{
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLarge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // a hint: failing changes nothing
}

template <class Bytes>
bool ReadInto(const std::string& path, Bytes& into)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(FsPathOf(path).c_str(), "rb"), &std::fclose);
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0)
        return false;
    long size = std::ftell(f.get());
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0)
        return false;
    try {
        into.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        return false;  // larger than the address space left (the 32-bit program)
    }
    PreferLargePages(into.data(), into.size());
    return std::fread(into.data(), 1, into.size(), f.get()) == into.size();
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

bool AskYesNoGbk(const std::string&)
{
    return false;
}

void ShowOkGbk(const std::string&) {}

#endif
