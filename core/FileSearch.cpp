/*
 * Finds the files whose names match a pattern with * and ? in a folder and, when asked, in its
 * sub-folders, breadth first. Each folder's files come first, then its sub-folders join the back
 * of a queue. An error while listing a folder ends that folder's listing only; the search goes on
 * with the queue.
 */
#include "FileSearch.h"

#include "FileIo.h"

#include <deque>
#include <filesystem>

namespace {

// Folds only ASCII capitals; other letters must match exactly.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool WildcardMatch(std::u16string_view name, std::u16string_view pattern)
{
    std::size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // Remembers the last star and where the name stood, so a later mismatch retries with
            // the star taking one more character; e.g. "ab.exe" against "*.exe" retries from n=1
            // and n=2 before the dot lines up.
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "a" matches "a*".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::vector<WideText> FindFilesInTree(const WideText& folder, const WideText& pattern, bool recurse)
{
    std::vector<WideText> found;
    std::deque<std::filesystem::path> folders{ToFsPath(folder)};
    std::error_code ec;
    while (!folders.empty()) {
        auto dir = folders.front();
        folders.pop_front();
        std::vector<std::filesystem::path> subfolders;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const auto& entry = *it;
            if (entry.is_directory(ec)) {
                if (recurse && !entry.is_symlink(ec))
                    subfolders.push_back(entry.path());
            } else if (WildcardMatch(entry.path().filename().u16string(), pattern.View())) {
                found.push_back(FromFsPath(entry.path()));
            }
        }
        ec.clear();
        folders.insert(folders.end(), subfolders.begin(), subfolders.end());
    }
    return found;
}
