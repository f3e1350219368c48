/*
 * Byte-level helpers for archive entry paths. LowerArchiveText folds case while keeping
 * double-byte characters intact. The other helpers split on separators into components, folder,
 * file name and extension. Those return views into the input, which must outlive them.
 */
#include "ArchiveText.h"

std::string LowerArchiveText(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        // A byte at 0x80 or above leads a double-byte character and its trail byte is skipped, so
        // in "\x82A" the A stays upper case.
        if (c >= 0x80)
            ++i;
        else if (c >= 'A' && c <= 'Z')
            out[i] = char(c + ('a' - 'A'));
    }
    return out;
}

std::vector<std::string_view> SplitArchivePath(std::string_view path, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == separator) {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    // Empty pieces between neighbouring separators are kept, but a trailing separator adds none:
    // with separator '/', "a//b/" gives "a", "", "b".
    if (start < path.size())
        parts.push_back(path.substr(start));
    return parts;
}

std::string_view NameOfPath(std::string_view path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FolderOfPath(std::string_view path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

std::string_view StripFirstComponent(std::string_view path)
{
    if (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    // One leading backslash is dropped first, so a\b\c and \a\b\c both give b\c; a path with no
    // backslash comes back whole.
    const auto slash = path.find('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FirstComponent(std::string_view path)
{
    return path.substr(0, path.find('\\'));
}

std::string_view ExtensionOfName(std::string_view name)
{
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}
