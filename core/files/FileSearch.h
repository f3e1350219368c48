// Recursive file search and the folder check it starts with.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The folder and every folder below it, breadth first; with a pattern (wildcards * and ?,
// case ignored, "*.*" matching every name) the files matching it in those folders instead,
// folder by folder in that order. Each path is folder + "\" + name, the folder used as given.
// An empty or missing folder gives an empty list. Linked folders are not followed (a link
// loop would never end).
[[nodiscard]] std::vector<WideText> FindFilesInTree(const WideText& folder, const WideText& pattern);
// The same for the folder alone: the files matching the pattern, or with an empty pattern
// its sub-folders (linked ones too: nothing below them is walked).
[[nodiscard]] std::vector<WideText> ListFolder(const WideText& folder, const WideText& pattern);

// True when the path names a folder; case is ignored, and a drive root or a trailing "\"
// counts like the plain folder.
[[nodiscard]] bool FolderExists(const WideText& path);
[[nodiscard]] bool FolderExists(std::string_view path);  // system code page
// True when the path names a file, not a folder; the path in the system code page.
[[nodiscard]] bool FileExists(std::string_view path);

#ifdef _WIN32
// folder + "\" + name of every file the patterns ("|"-joined, case ignored, e.g.
// "*.esp|*.esm") find, in the order the file system gives them; with an empty pattern the
// folder's sub-folders. The folder has no trailing "\"; an empty or missing one gives none.
// Texts in the system code page. Returns the count added.
std::int32_t ListFolderEntries(std::string_view folder, std::string_view pattern, int ignored,
                               std::vector<std::string>& out);
// The files and the sub-folders of a folder, folder + "\" + name each, in one pass (under
// wine a listing asks the file system about every entry: a folder of a thousand plug-ins
// listed twice cost as much as reading their headers). As ListFolderEntries otherwise.
struct FolderEntries {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};
[[nodiscard]] FolderEntries ListFilesAndFolders(std::string_view folder);
#endif

// Deletes the folder and everything in it. A link or junction inside (or the folder itself
// being one) is removed as a link: what it points to is never touched. Read-only files go
// too; what cannot be deleted (a file in use) stays, silently.
void RemoveFolderTree(const WideText& folder);
