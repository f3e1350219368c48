/*
 * Keeps three ordered folder lists: the roots, their sub-folders and the roots' parents. It finds
 * a relative file path by testing folder + path for a regular file in each. Every lookup first
 * passes the path through ContainedRelativePath, so a path that could climb out of or replace its
 * folder is refused before the disk is touched. SetRoots rebuilds all three lists together, while
 * AddRoot and RemoveRoot change only the roots.
 */
#include "PathResolver.h"

#include "PathHelpers.h"

#include <algorithm>
#include <filesystem>

PathResolver gPathResolver;

namespace {

// Only a file counts: callers open what they find (the plug-in list loader would take a
// folder, or the root itself for an empty name, for a plug-in).
bool IsFileThere(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(FsPathOf(path), ec);
}

// Windows drops trailing dots and blanks from a path part, so ". ." or "..." may walk up
// like "..".
template <typename Char>
bool IsUpwardPart(std::basic_string_view<Char> part)
{
    // The trailing zero makes the array a terminated set of "." and " " for find_first_not_of;
    // ".." and "... " count as upward, "." and "a..b" do not.
    const Char upward[] = {Char('.'), Char(' '), Char(0)};
    return std::count(part.begin(), part.end(), Char('.')) >= 2 &&
           part.find_first_not_of(upward) == std::basic_string_view<Char>::npos;
}

// One rule for 8-bit and UTF-16 paths: only ASCII characters decide.
template <typename Char>
std::optional<std::basic_string<Char>> Contained(std::basic_string_view<Char> path)
{
    const Char separators[] = {Char('\\'), Char('/'), Char(0)};
    // Only one leading "\" is dropped; a separator still at the front then means a rooted or UNC
    // path and is refused below.
    if (!path.empty() && path.front() == Char('\\'))
        path.remove_prefix(1);
    // An empty path, or a lone "\", is contained and gives the empty text; the resolver's lookups
    // treat that as not found.
    if (path.empty())
        return std::basic_string<Char>();
    // Any ":" is refused, which covers both "C:x.dll" and "file.esp:stream".
    if (path.front() == Char('\\') || path.front() == Char('/') || path.find(Char(':')) != path.npos)
        return std::nullopt;
    std::size_t start = 0;
    // Each part between "\" or "/" is checked, an empty one after a trailing separator included;
    // start passes the size only after the last part.
    while (start <= path.size()) {
        auto end = path.find_first_of(separators, start);
        if (end == path.npos)
            end = path.size();
        if (IsUpwardPart(path.substr(start, end - start)))
            return std::nullopt;
        start = end + 1;
    }
    // The path comes back with its separators as they were.
    return std::basic_string<Char>(path);
}

} // namespace

std::optional<std::string> ContainedRelativePath(std::string_view path)
{
    return Contained(path);
}

std::optional<std::u16string> ContainedRelativePath(std::u16string_view path)
{
    return Contained(path);
}

std::size_t PathResolver::SetRoots(std::vector<std::string> roots)
{
    std::vector<std::string> subFolders;
    for (const auto& root : roots)
        ListSubFolders(root, subFolders, true, true);
    return SetRoots(std::move(roots), std::move(subFolders));
}

std::size_t PathResolver::SetRoots(std::vector<std::string> roots, std::vector<std::string> subFolders)
{
    roots_ = std::move(roots);
    subFolders_ = std::move(subFolders);
    parents_.clear();
    for (const auto& root : roots_) {
        // The last "\" before the root's own trailing one ends its parent.
        auto slash = root.size() < 2 ? std::string::npos : root.rfind('\\', root.size() - 2);
        // For "C:\Games\Game\" the search starts before the final "\" and stops after "Games",
        // giving "C:\Games\"; "C:\" and "Data\" have no earlier "\" and add no parent. Two roots
        // in one folder add that parent twice.
        if (slash != std::string::npos)
            parents_.push_back(root.substr(0, slash + 1));
    }
    return roots_.size();
}

std::size_t PathResolver::AddRoot(std::string folder)
{
    roots_.push_back(std::move(folder));
    return roots_.size();
}

std::size_t PathResolver::RemoveRoot(std::size_t index)
{
    // index is 1-based: 0 or anything past the last root leaves the list as it is.
    if (index >= 1 && index <= roots_.size())
        roots_.erase(roots_.begin() + std::ptrdiff_t(index - 1));
    return roots_.size();
}

std::string PathResolver::FindRootOf(std::string_view name) const
{
    std::string plain(name);
    // Every "*" is removed, not only a leading one; "*" or "**" alone then becomes empty and is
    // not found.
    std::erase(plain, '*');
    auto relative = ContainedRelativePath(plain);
    if (!relative || relative->empty())
        return {};
    std::string found;
    // All roots are tried and a later hit overwrites an earlier one, so the last root holding the
    // file wins, unlike Resolve.
    for (const auto& root : roots_) {
        if (IsFileThere(root + *relative))
            found = root;
    }
    return found;
}

std::string PathResolver::Resolve(std::string_view path, bool wider) const
{
    auto relative = ContainedRelativePath(path);
    if (!relative || relative->empty())
        return {};
    // The folder texts are joined to the path as they are, so each is expected to end in "\".
    auto firstIn = [&](const std::vector<std::string>& folders) -> std::string {
        for (const auto& folder : folders) {
            if (IsFileThere(folder + *relative))
                return folder + *relative;
        }
        return {};
    };
    std::string found = firstIn(roots_);
    // Sub-folders, then parents, are searched only when wider is set and no root held the file.
    if (found.empty() && wider) {
        found = firstIn(subFolders_);
        if (found.empty())
            found = firstIn(parents_);
    }
    return found;
}

std::size_t PathResolver::ListSubFolders(std::string_view folder, std::vector<std::string>& out, bool prefix,
                                         bool trailing)
{
    std::error_code ec;
    // A folder that cannot be opened sets ec so the loop never runs; a failed step ends it,
    // keeping what was appended so far.
    for (std::filesystem::directory_iterator it(FsPathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // An entry whose type cannot be read is skipped like a file.
        if (!it->is_directory(typeEc))
            continue;
        out.push_back((prefix ? std::string(folder) : std::string()) + PathTextOf(it->path().filename()) +
                      (trailing ? "\\" : ""));
    }
    // The count includes the entries out held before the call.
    return out.size();
}
