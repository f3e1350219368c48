/*
 * Lists and searches folders by UTF-16 path through std::filesystem, and on Windows also by system
 * code page path through FindFirstFileW. FindFilesInTree first collects the folder tree breadth
 * first, then lists the matching files folder by folder. Both steps go through ListEntries, which
 * filters one folder's entries by kind, and ListFolder does the same for a single folder.
 * FolderExists falls back to a case-insensitive search of the parent when the direct check fails.
 * RemoveFolderTree deletes depth first and removes links without entering them.
 */
#include "FileSearch.h"

#include "core/text/CodePage.h"
#include "FileIo.h"
#include "PathHelpers.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

// Folds only ASCII capitals; other letters compare exactly.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool WildcardMatch(std::u16string_view name, std::u16string_view pattern)
{
    // Checked first because "*.*" alone needs a dot and so would miss a name like "noext".
    if (pattern == u"*.*")  // the system's "every name", dotless names included
        return true;
    std::size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // On a mismatch the last star takes one more character, e.g. "mid.exe" against "*.exe"
            // retries from n=1, 2 and 3 before the dot lines up.
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

WideText Join(const WideText& folder, std::u16string_view name)
{
    std::u16string text = folder.Str();
    // The separator is a backslash on every platform.
    text += u'\\';
    text += name;
    return WideText(text);
}

enum class EntryKind { Folder, AnyFolder, File };

// Symbolic links and junctions: following them could walk in a circle.
bool IsLink(const fs::directory_entry& entry)
{
    std::error_code ec;
    if (entry.is_symlink(ec))
        return true;
#ifdef _WIN32
    DWORD attributes = GetFileAttributesW(entry.path().c_str());
    // On Windows a junction or any other reparse point also counts as a link, read from the
    // entry's attributes.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    return false;
#endif
}

// Names of the folder's entries of one kind, in the order the system lists them.
std::vector<std::u16string> ListEntries(const WideText& folder, EntryKind kind)
{
    std::vector<std::u16string> names;
    std::error_code ec;
    for (fs::directory_iterator it(FsPathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code: a failed type query makes the entry count as a file, and the
        // listing goes on.
        std::error_code typeEc;
        bool isFolder = it->is_directory(typeEc);
        // Folder leaves links out, so the tree walk never enters one; AnyFolder keeps them for a
        // one-level listing.
        bool wanted = kind == EntryKind::File ? !isFolder : isFolder && (kind == EntryKind::AnyFolder || !IsLink(*it));
        if (wanted)
            names.push_back(FromFsPath(it->path().filename()).Str());
    }
    return names;
}

} // namespace

std::vector<WideText> FindFilesInTree(const WideText& folder, const WideText& pattern)
{
    if (folder.View().empty() || !FolderExists(folder))
        return {};
    std::vector<WideText> folders{WideText(folder.View())};
    // Indexing rather than iterators, because push_back may reallocate; each folder's children
    // join the end and are walked in turn, which gives breadth-first order.
    for (std::size_t i = 0; i < folders.size(); ++i) {  // the list grows while it is walked
        for (const auto& name : ListEntries(folders[i], EntryKind::Folder))
            folders.push_back(Join(folders[i], name));
    }
    if (pattern.View().empty())
        return folders;
    std::vector<WideText> files;
    for (const auto& dir : folders) {
        for (const auto& name : ListEntries(dir, EntryKind::File)) {
            if (WildcardMatch(name, pattern.View()))
                files.push_back(Join(dir, name));
        }
    }
    return files;
}

std::vector<WideText> ListFolder(const WideText& folder, const WideText& pattern)
{
    std::vector<WideText> out;
    if (folder.View().empty())
        return out;
    if (pattern.View().empty()) {
        for (const auto& name : ListEntries(folder, EntryKind::AnyFolder))
            out.push_back(Join(folder, name));
        return out;
    }
    for (const auto& name : ListEntries(folder, EntryKind::File))
        if (WildcardMatch(name, pattern.View()))
            out.push_back(Join(folder, name));
    return out;
}

bool FolderExists(const WideText& path)
{
    std::u16string_view text = path.View();
    if (text.empty())
        return false;
    std::error_code ec;
    if (fs::is_directory(FsPathOf(path), ec))
        return true;
    // A case-sensitive file system (the host build) still finds the folder by any case.
    while (text.size() > 1 && text.back() == u'\\')
        text.remove_suffix(1);
    // The trailing backslashes are trimmed first, always keeping one character; e.g.
    // "C:\G\SKYRIM\" gives the name "SKYRIM" and the parent "C:\G\".
    auto slash = text.rfind(u'\\');
    std::u16string_view name = slash == std::u16string_view::npos ? text : text.substr(slash + 1);
    // A name with no backslash is looked for in the current folder (".").
    WideText parent(slash == std::u16string_view::npos ? u"." : text.substr(0, slash + 1));
    for (const auto& entry : ListEntries(parent, EntryKind::Folder)) {
        if (PathTextEqual(entry, name))
            return true;
    }
    return false;
}

bool FolderExists(std::string_view path) { return FolderExists(CodePageToWide(path, 0)); }

bool FileExists(std::string_view path)
{
    std::error_code ec;
    // The link is followed, so a symbolic link to a file counts as a file.
    return !path.empty() && fs::is_regular_file(FsPathOf(path), ec);
}

void RemoveFolderTree(const WideText& folder)
{
#ifdef _WIN32
    std::wstring root = folder.WStr();
    DWORD attributes = GetFileAttributesW(root.c_str());
    // Only an existing folder is deleted; a missing path or a file is left alone.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    // A junction or link is never entered: only RemoveDirectoryW below runs, which removes the
    // link and not its target.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW((root + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = found.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                std::wstring path = root + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveFolderTree(WideText::FromWide(path, true));
                } else {
                    // DeleteFileW refuses read-only files, so the flag is cleared first.
                    if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                        SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
    }
    RemoveDirectoryW(root.c_str());  // a link: the link only
#else
    std::error_code ec;
    const fs::path root(folder.Str());
    // symlink_status does not follow the link, so a root that is itself a link is removed as a
    // link.
    if (fs::is_symlink(fs::symlink_status(root, ec))) {
        fs::remove(root, ec);
        return;
    }
    if (!fs::is_directory(root, ec))
        return;
    // All entries are collected before anything is deleted, so the listing is not walked while it
    // changes.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(root, ec))
        entries.push_back(entry.path());
    for (const auto& path : entries) {
        // A linked folder fails the symlink test here and is removed as a link by fs::remove.
        if (!fs::is_symlink(fs::symlink_status(path, ec)) && fs::is_directory(path, ec))
            RemoveFolderTree(WideText(path.u16string(), true));
        else
            fs::remove(path, ec);
    }
    fs::remove(root, ec);
#endif
}

#ifdef _WIN32
namespace {

// Each entry of the query's folder but "." and "..", in the order the file system gives them.
template <class Found> void EachEntry(const std::string& query, Found found)
{
    WIN32_FIND_DATAW data{};
    // The query is converted from the system code page and the names go back to it, so a name
    // outside that code page may not round-trip.
    HANDLE find = FindFirstFileW(CodePageToWide(query, 0).WStr().c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring_view name = data.cFileName;
        if (name != L"." && name != L"..")
            found(WideToCodePage(WideText::FromWide(name, true), 0), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

} // namespace

FolderEntries ListFilesAndFolders(std::string_view folder)
{
    FolderEntries entries;
    if (folder.empty())
        return entries;
    // One listing sorts each entry into files or folders by its directory attribute.
    EachEntry(std::string(folder) + "\\*", [&](std::string name, bool isFolder) {
        (isFolder ? entries.folders : entries.files).push_back(std::string(folder) + "\\" + name);
    });
    return entries;
}

std::int32_t ListFolderEntries(std::string_view folder, std::string_view pattern, int, std::vector<std::string>& out)
{
    if (folder.empty())
        return 0;
    std::size_t before = out.size();
    std::vector<std::string> patterns;
    // An empty pattern becomes "*", and the filter below then keeps only folders.
    if (pattern.empty())
        patterns.push_back("*");
    for (std::string_view rest = pattern; !rest.empty();) {
        std::size_t bar = rest.find('|');
        // Each "|"-separated part is lower-cased in ASCII, e.g. "*.ESP|*.esm" gives "*.esp" and
        // "*.esm".
        std::string lower(rest.substr(0, bar));
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        patterns.push_back(std::move(lower));
        rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    }
    for (const std::string& p : patterns)
        EachEntry(std::string(folder) + "\\" + p, [&](const std::string& name, bool isFolder) {
            // With a pattern only files are kept; without one only folders are kept.
            if (isFolder == pattern.empty())
                out.push_back(std::string(folder) + "\\" + name);
        });
    // Counts only the entries this call appended, since out may already hold others.
    return std::int32_t(out.size() - before);
}
#endif
