#include "PathHelpers.h"

#include "core/text/CodePage.h"
#include "FileIo.h"

#include <algorithm>

std::string FileNameOfPath(std::string_view path)
{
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
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

bool PathTextEqual(std::u16string_view a, std::u16string_view b)
{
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
