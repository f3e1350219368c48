/*
 * Cuts backslash-separated path texts by searching for their last "\" or ".", and converts paths
 * between 8-bit text, UTF-16 WideText and std::filesystem::path. On Windows the 8-bit side goes
 * through CodePageToWide and WideToCodePage with code page 0. The host build reads it as UTF-8 and
 * turns "\" into "/" for the file system. LongPathForm works on UTF-16 text alone.
 */
#include "PathHelpers.h"

#include "core/text/CodePage.h"
#include "FileIo.h"

#include <algorithm>

std::string FileNameOfPath(std::string_view path)
{
    // Only "\" separates, so "a/b" comes back whole and "C:\a\b\" gives the empty text.
    auto slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtensionAfterDot(std::string_view path)
{
    auto dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string ReplaceExtension(std::string_view path, std::string_view extension)
{
    auto dot = path.rfind('.');
    std::string out(dot == std::string_view::npos ? path : path.substr(0, dot + 1));
    out += extension;
    return out;
}

std::string StripExtension(std::string_view path)
{
    auto dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(0, dot));
}

std::string ParentFolder(std::string_view path)
{
    // Trailing "\" go first, so "C:\a\b\" gives "C:\a"; "C:\" shrinks to "C:", which has no "\"
    // left and gives the empty text.
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

bool PathTextEqual(std::u16string_view a, std::u16string_view b)
{
    // Only A-Z fold (+32 to a-z); the four-iterator std::equal also requires equal lengths.
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

std::filesystem::path FsPathOf(std::string_view path)
{
#ifdef _WIN32
    return ToFsPath(CodePageToWide(path, 0));
#else
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return std::filesystem::path(std::move(text));  // native bytes: no conversion, nothing to throw
#endif
}

std::filesystem::path FsPathOf(const WideText& path)
{
#ifdef _WIN32
    return ToFsPath(path);
#else
    std::string text = WideToUtf8(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return std::filesystem::path(std::move(text));
#endif
}

std::string PathTextOf(const std::filesystem::path& path)
{
#ifdef _WIN32
    return WideToCodePage(FromFsPath(path), 0);
#else
    return path.native();
#endif
}

WideText WidePathOf(std::string_view path)
{
#ifdef _WIN32
    return CodePageToWide(path, 0);
#else
    return Utf8ToWide(path, false);
#endif
}

std::string PathTextOf(const WideText& path)
{
#ifdef _WIN32
    return WideToCodePage(path, 0);
#else
    return WideToUtf8(path);
#endif
}

WideText LongPathForm(const WideText& path)
{
    std::u16string text = path.Str();
    // Detection and prefixing use this copy, but each early return hands back the caller's path
    // with any "/" kept.
    std::replace(text.begin(), text.end(), u'/', u'\\');
    const auto starts = [&](std::u16string_view prefix) { return std::u16string_view(text).starts_with(prefix); };
    // c | 0x20 lowers an ASCII capital, so "C:\" and "d:\" both count as drives; "C:a" and "\Mods"
    // pass neither test and return unchanged.
    const bool drive = text.size() >= 3 && ((text[0] | 0x20) >= u'a' && (text[0] | 0x20) <= u'z') && text[1] == u':' &&
                       text[2] == u'\\';
    const bool unc = !drive && starts(u"\\\\") && !starts(u"\\\\?\\") && !starts(u"\\\\.\\");
    if (!drive && !unc)
        return path;
    // Parts are scanned from just after "C:\" (index 3) or after the leading "\\" (index 2); a "."
    // or ".." part anywhere returns the path as given.
    for (std::size_t start = unc ? 2 : 3; start <= text.size();) {
        std::size_t end = text.find(u'\\', start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string_view part(text.data() + start, end - start);
        if (part == u"." || part == u"..")
            return path;
        start = end + 1;
    }
    // Example: "\\server\share\a" loses its leading "\\" and becomes "\\?\UNC\server\share\a".
    return WideText(drive ? u"\\\\?\\" + text : u"\\\\?\\UNC\\" + text.substr(2));
}
