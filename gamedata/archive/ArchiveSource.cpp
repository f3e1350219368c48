/*
 * Supplies archive bytes from memory or from an open file, and reads them forward in blocks.
 * ReadRange checks a range against Size before allocating, then relies on each backend's ReadAt:
 * on Windows that reads at an OVERLAPPED offset, elsewhere through pread, so no seek is needed.
 * OpenArchiveFile returns a file source that owns its handle or descriptor until it is destroyed.
 * SequentialReader keeps one reusable block, loaded at the current position by Ensure. Take, U8,
 * U16, Bytes and the text readers all go through it and advance the position only after it
 * succeeds.
 */
#include "ArchiveSource.h"

#include "core/text/CodePage.h"

#include <algorithm>
#include <cstring>
#include <new>

#ifdef _WIN32
#include "core/files/PathHelpers.h"
#include "core/files/UniqueHandle.h"
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool ArchiveSource::ReadRange(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& out) const
{
    out.clear();
    const std::uint64_t size = Size();
    // Written as count > size - offset so that offset + count cannot wrap. The SIZE_MAX test keeps
    // the size_t cast below from truncating in a 32-bit build.
    if (offset > size || count > size - offset || count > SIZE_MAX)
        return false;
    try {
        out.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return false;  // a 32-bit process may not have room for a large entry
    }
    // out is cleared on a failed read, so callers never see a partly filled buffer.
    if (!ReadAt(offset, out)) {
        out.clear();
        return false;
    }
    return true;
}

bool MemoryArchiveSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset)
        return false;
    // memcpy with a null pointer is undefined even for zero bytes, and an empty span may carry
    // one.
    if (!out.empty())
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return true;
}

namespace {

#ifdef _WIN32
class FileArchiveSource final : public ArchiveSource {
public:
    FileArchiveSource(UniqueHandle file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        std::size_t done = 0;
        while (done < out.size()) {
            const std::uint64_t at = offset + done;
            OVERLAPPED where{};
            where.Offset = DWORD(at);
            where.OffsetHigh = DWORD(at >> 32);
            // ReadFile takes a DWORD count, so one call reads at most 1 GiB; a larger entry takes
            // several passes.
            DWORD chunk = DWORD(std::min<std::size_t>(out.size() - done, 1u << 30));
            DWORD got = 0;
            // got == 0 means the file ended before out was full; without this check the loop would
            // never end.
            if (!ReadFile(file_.Get(), out.data() + done, chunk, &got, &where) || got == 0)
                return false;
            done += got;
        }
        return true;
    }

private:
    UniqueHandle file_;
    std::uint64_t size_;
};
#else
class FileArchiveSource final : public ArchiveSource {
public:
    FileArchiveSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~FileArchiveSource() override { close(fd_); }
    FileArchiveSource(const FileArchiveSource&) = delete;
    FileArchiveSource& operator=(const FileArchiveSource&) = delete;
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        std::size_t done = 0;
        while (done < out.size()) {
            // pread returns 0 at the end of the file and -1 on error. Both end the read as a
            // failure instead of looping.
            ssize_t got = pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
            if (got <= 0)
                return false;
            done += std::size_t(got);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_;
};
#endif

} // namespace

std::unique_ptr<ArchiveSource> OpenArchiveFile(const WideText& path)
{
#ifdef _WIN32
    // The "\\?\" form opens archives deep in mod folders, past MAX_PATH.
    UniqueHandle file(CreateFileW(LongPathForm(path).WStr().c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0)
        return nullptr;
    return std::make_unique<FileArchiveSource>(std::move(file), std::uint64_t(size.QuadPart));
#else
    const std::string narrow = WideToUtf8(path);
    int fd = open(narrow.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st{};
    // Only a regular file has an st_size that gives its length. A directory or device is refused,
    // and its descriptor is closed here because no source will own it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<FileArchiveSource>(fd, std::uint64_t(st.st_size));
#endif
}

bool SequentialReader::Ensure(std::size_t count)
{
    constexpr std::size_t kBlock = 1 << 20;
    // Fast path: the bytes from pos_ to pos_ + count already lie in the loaded block.
    if (pos_ >= blockStart_ && pos_ - blockStart_ + count <= blockSize_)
        return true;
    const std::uint64_t size = source_.Size();
    if (pos_ > size || count > size - pos_)
        return false;
    // The block holds 1 MiB, or count when that is larger, clipped to what is left. With 300,000
    // bytes left and count 16, want is 300,000.
    const auto want = std::size_t(std::min<std::uint64_t>(size - pos_, std::max(kBlock, count)));
    // The buffer only grows; a smaller load reuses it and keeps the larger capacity.
    if (want > blockCapacity_) {
        block_ = std::make_unique_for_overwrite<std::uint8_t[]>(want);
        blockCapacity_ = want;
    }
    blockStart_ = pos_;
    blockSize_ = want;
    if (!source_.ReadAt(pos_, std::span(block_.get(), want))) {
        // Marks the block empty so the fast path never serves bytes from a failed read.
        blockSize_ = 0;
        return false;
    }
    return true;
}

bool SequentialReader::U8(std::uint8_t& v)
{
    if (!Ensure(1))
        return false;
    v = block_[std::size_t(pos_ - blockStart_)];
    ++pos_;
    return true;
}
bool SequentialReader::U16(std::uint16_t& v)
{
    const std::uint8_t* p = Take(2);
    if (!p)
        return false;
    v = LoadU16(p);
    return true;
}

bool SequentialReader::Bytes(std::size_t count, std::string& out)
{
    const std::uint8_t* p = Take(count);
    if (!p)
        return false;
    out.assign(reinterpret_cast<const char*>(p), count);
    return true;
}

const std::uint8_t* SequentialReader::Take(std::size_t count)
{
    if (!Ensure(count))
        return nullptr;
    const auto* p = block_.get() + std::size_t(pos_ - blockStart_);
    pos_ += count;
    return p;
}

bool SequentialReader::Text(std::string& out)
{
    out.clear();
    return AppendText(out);
}

bool SequentialReader::AppendText(std::string& out)
{
    // A text longer than the block is gathered across loads. When no zero is found, the rest of
    // the block is appended, pos_ moves to its end, and the next Ensure(1) loads from there. If
    // the source ends before a zero, the call returns false and the partial text stays in out.
    for (;;) {
        if (!Ensure(1))
            return false;
        const auto* begin = block_.get() + std::size_t(pos_ - blockStart_);
        const auto* end = block_.get() + blockSize_;
        const auto* found = static_cast<const std::uint8_t*>(std::memchr(begin, 0, std::size_t(end - begin)));
        const auto* zero = found ? found : end;
        out.append(reinterpret_cast<const char*>(begin), std::size_t(zero - begin));
        pos_ += std::uint64_t(zero - begin);
        if (zero != end) {
            ++pos_;
            return true;
        }
    }
}

