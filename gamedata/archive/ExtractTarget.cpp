#include "ExtractTarget.h"

#include "ArchiveText.h"
#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"

#include <filesystem>

std::optional<std::string> JoinInsideFolder(std::string_view folder, std::string_view relative)
{
    const auto inside = ContainedRelativePath(relative);
    if (!inside || inside->empty() || inside->back() == '\\' || inside->back() == '/')
        return std::nullopt;
    std::string joined(folder);
    if (joined.empty() || joined.back() != '\\')
        joined += '\\';
    return joined + *inside;
}

int WriteFileCreatingFolders(std::string_view path, std::span<const std::uint8_t> bytes)
{
    const auto parts = SplitArchivePath(path);
    if (parts.size() < 2)
        return 0;
    std::error_code ec;
    const std::filesystem::path target = FsPathOf(path);
    std::filesystem::create_directories(target.parent_path(), ec);  // a failure shows in the write
    return WriteFileBytesAtomic(FromFsPath(target), bytes) ? 1 : 0;
}
