/*
 * Builds write targets for extracted entries and writes them. JoinInsideFolder passes the entry
 * name through ContainedRelativePath and joins what comes back to the folder.
 * WriteFileCreatingFolders makes the parent folders before the write. ExportTargets keeps each
 * normalised target, so a second entry for the same file can be told apart.
 */
#include "ExtractTarget.h"

#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/PathResolver.h"

#include <algorithm>
#include <filesystem>

namespace {

template <typename Text>
std::optional<Text> Join(const Text& folder, const Text& inside)
{
    using Char = typename Text::value_type;
    // A name ending in a separator names a folder, not a file, so it gets no target.
    if (folder.empty() || inside.empty() || inside.back() == Char('\\') || inside.back() == Char('/'))
        return std::nullopt;
    Text joined = folder;
    // Only a trailing "\" is tested, so a folder ending in "/" still gets a "\" after it.
    if (joined.back() != Char('\\'))
        joined += Char('\\');
    // Archives may store "/" between folders; the written path uses the system's "\".
    const std::size_t start = joined.size();
    joined += inside;
    std::replace(joined.begin() + std::ptrdiff_t(start), joined.end(), Char('/'), Char('\\'));
    return joined;
}

} // namespace

std::optional<WideText> JoinInsideFolder(const WideText& folder, const WideText& relative)
{
    const auto inside = ContainedRelativePath(relative.View());
    const auto joined = inside ? Join(folder.Str(), *inside) : std::nullopt;
    return joined ? std::optional<WideText>(WideText(*joined)) : std::nullopt;
}

std::optional<std::string> JoinInsideFolder(std::string_view folder, std::string_view relative)
{
    const auto inside = ContainedRelativePath(relative);
    return inside ? Join(std::string(folder), *inside) : std::nullopt;
}

int WriteFileCreatingFolders(const WideText& path, std::span<const std::uint8_t> bytes)
{
    // The runtime's split: a part after the last "\" counts only when it is not empty.
    const std::u16string_view text = path.View();
    // "C:\out\a.dds" has two separators plus a last part, which makes 3; "a.dds" and "C:\" each
    // make only 1 and are refused.
    const auto separators = std::count(text.begin(), text.end(), u'\\');
    const bool lastPart = !text.empty() && text.back() != u'\\';
    if (separators + (lastPart ? 1 : 0) < 2)
        return 0;
    std::error_code ec;
    const std::filesystem::path target = FsPathOf(path);
    std::filesystem::create_directories(target.parent_path(), ec);  // a failure shows in the write
    return WriteFileBytesAtomic(FromFsPath(target), bytes) ? 1 : 0;
}

int WriteFileCreatingFolders(std::string_view path, std::span<const std::uint8_t> bytes)
{
    return WriteFileCreatingFolders(WidePathOf(path), bytes);
}

bool ExportTargets::Claim(const WideText& target)
{
    std::u16string key(target.View());
    for (char16_t& c : key)
        c = c == u'/' ? u'\\' : c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return claimed_.insert(std::move(key)).second;
}
