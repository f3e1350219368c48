// Ordered search roots for game files (mod folders, then the Data folder) and the lookup of
// a relative game path in them. Roots, paths and results are system-code-page texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PathResolver {
public:
    // Replaces the roots (each a folder ending in "\") and rebuilds the sub-folder and
    // parent lists from them; returns the number of roots.
    std::size_t SetRoots(std::vector<std::string> roots);
    // The same with the roots' sub-folders listed already (root + name + "\", root by root).
    std::size_t SetRoots(std::vector<std::string> roots, std::vector<std::string> subFolders);
    [[nodiscard]] std::size_t RootCount() const { return roots_.size(); }
    [[nodiscard]] const std::vector<std::string>& GetRoots() const { return roots_; }
    // Appends a root; the sub-folder and parent lists are left as they are.
    std::size_t AddRoot(std::string folder);
    // Removes root index (1-based) when it exists; the other lists are left as they are.
    std::size_t RemoveRoot(std::size_t index);

    // The last root that holds the file name ("*" removed, as plugins.txt marks active
    // entries), or the empty text. A folder, or an empty name, is not found.
    [[nodiscard]] std::string FindRootOf(std::string_view name) const;
    // Root + path of the first root that holds the file path (one leading "\" ignored; a
    // folder or an empty path is not found); with wider,
    // then the roots' sub-folders and then their parents. Empty when none holds it, and for
    // a path that could leave the folder it is joined to ("..", a drive, a stream, "\\").
    [[nodiscard]] std::string Resolve(std::string_view path, bool wider) const;

    // Appends the folder's sub-folders (folder + name when prefix, + "\" when trailing);
    // returns the size of out.
    static std::size_t ListSubFolders(std::string_view folder, std::vector<std::string>& out, bool prefix,
                                      bool trailing);

    [[nodiscard]] const std::vector<std::string>& SubFolders() const { return subFolders_; }
    [[nodiscard]] const std::vector<std::string>& Parents() const { return parents_; }

private:
    std::vector<std::string> roots_;
    std::vector<std::string> subFolders_;
    std::vector<std::string> parents_;
};

// The current game's resolver; its roots are replaced whenever the plug-in list is loaded.
extern PathResolver gPathResolver;

// The path with one leading "\" dropped when it stays inside any folder it is appended
// to; nothing when it could leave it (a ".." part, a drive or stream ":", a rooted or UNC
// start).
[[nodiscard]] std::optional<std::string> ContainedRelativePath(std::string_view path);
[[nodiscard]] std::optional<std::u16string> ContainedRelativePath(std::u16string_view path);
