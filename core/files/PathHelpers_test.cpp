/*
 * Checks the path-text helpers against tables of inputs and expected results. It checks the
 * containment rule of ContainedRelativePath for 8-bit and UTF-16 paths alike, and which paths
 * LongPathForm prefixes. Each row runs under SCOPED_TRACE or with its input streamed into the
 * failure message, so a failing case names its path.
 */
#include "PathHelpers.h"
#include "PathResolver.h"

#include "core/text/CodePage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One input path with the expected result of each of the four cutters; the functions give the
// empty text where there is nothing to cut.
struct TextCase {
    const char* path;
    const char* fileName;
    const char* extension;
    const char* stripped;
    const char* parent;
};

TEST(PathHelpers, CutNamesExtensionsAndParents)
{
    // Rows without a dot expect empty extension and stripped texts, not the path itself; "C:\"
    // expects an empty parent because only "C:" is left once its trailing "\" is gone.
    const TextCase cases[] = {
        {"archive.bsa", "archive.bsa", "bsa", "archive", ""},
        {"C:\\my.mods\\readme", "readme", "mods\\readme", "C:\\my", "C:\\my.mods"},  // the dot may be in a folder
        {"a.b.c", "a.b.c", "c", "a.b", ""},
        {"abc", "abc", "", "", ""},
        {"C:\\a\\b\\", "", "", "", "C:\\a"},
        {"C:\\a", "a", "", "", "C:"},
        {"C:\\", "", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNameOfPath(c.path), c.fileName);
        EXPECT_EQ(ExtensionAfterDot(c.path), c.extension);
        EXPECT_EQ(StripExtension(c.path), c.stripped);
        EXPECT_EQ(ParentFolder(c.path), c.parent);
    }
}

TEST(PathHelpers, ReplaceExtensionKeepsTheDotOrAppends)
{
    EXPECT_EQ(ReplaceExtension("a.wav", "xwm"), "a.xwm");
    EXPECT_EQ(ReplaceExtension("a", "xwm"), "axwm");
    EXPECT_EQ(ReplaceExtension("music\\a.b.wav", "xwm"), "music\\a.b.xwm");
    EXPECT_EQ(ReplaceExtension("a.", "xwm"), "a.xwm");
}

TEST(PathHelpers, PathTextEqualIgnoresLetterCaseOnly)
{
    EXPECT_TRUE(PathTextEqual(u"C:\\Games\\Skyrim", u"c:\\GAMES\\skyrim"));
    EXPECT_FALSE(PathTextEqual(u"Skyrim", u"Skyrim2"));
    EXPECT_FALSE(PathTextEqual(u"a\\b", u"a/b"));
}

TEST(ContainedRelativePath, RefusesEveryWayOutOfTheFolder)
{
    // Refused: a ".." part after either separator, a part of only dots and blanks such as "... "
    // or ". .", any ":", a separator still in front after one "\" is dropped ("\/x", "\\server"),
    // and a leading "/".
    const char* refused[] = {
        "..\\x.dll",         "a\\..\\..\\x.dll", "a/../../x.dll", "..",          "a\\..",
        "C:\\Windows\\x",    "C:x.dll",          "\\\\server\\share\\x", "\\/x", "a\\... \\x",
        "a\\. .\\x",         "file.esp:stream",  "/etc/passwd",
    };
    // Each byte becomes one UTF-16 unit; every input here is ASCII, so this gives its UTF-16 form.
    const auto wide = [](const char* path) { return std::u16string(path, path + std::strlen(path)); };
    for (const char* path : refused) {
        EXPECT_FALSE(ContainedRelativePath(path).has_value()) << path;
        EXPECT_FALSE(ContainedRelativePath(wide(path)).has_value()) << path;  // the UTF-16 form of entry names
    }
    // Kept: one leading "\" is dropped; "a..b.esp" has letters and "." has one dot, so neither is
    // an upward part; the empty path gives an empty text rather than nothing.
    const std::pair<const char*, const char*> kept[] = {
        {"\\meshes\\a.nif", "meshes\\a.nif"},
        {"meshes\\a.nif", "meshes\\a.nif"},
        {"a..b.esp", "a..b.esp"},
        {".\\a.esp", ".\\a.esp"},
        {"", ""},
    };
    for (const auto& [path, expected] : kept) {
        EXPECT_EQ(ContainedRelativePath(path), std::optional<std::string>(expected)) << path;
        EXPECT_EQ(ContainedRelativePath(wide(path)), std::optional<std::u16string>(wide(expected))) << path;
    }
}

TEST(LongPathForm, AbsolutePathsOnly)
{
    struct Case { std::u16string_view path, want; };
    // Only "X:\" and "\\" starts without "." or ".." parts get the prefix; the "d:/" row shows "/"
    // turned into "\" in a prefixed result.
    const Case cases[] = {
        {u"C:\\Mods\\a.ba2", u"\\\\?\\C:\\Mods\\a.ba2"},
        {u"d:/Mods/a.ba2", u"\\\\?\\d:\\Mods\\a.ba2"},
        {u"\\\\server\\share\\a.ba2", u"\\\\?\\UNC\\server\\share\\a.ba2"},
        {u"\\\\?\\C:\\a.ba2", u"\\\\?\\C:\\a.ba2"},  // already long
        {u"\\\\.\\pipe\\x", u"\\\\.\\pipe\\x"},
        {u"Data\\a.ba2", u"Data\\a.ba2"},                  // relative: the prefix would break it
        {u".\\a.ba2", u".\\a.ba2"},
        {u"C:a.ba2", u"C:a.ba2"},                            // relative to the drive's folder
        {u"\\Mods\\a.ba2", u"\\Mods\\a.ba2"},                // relative to the current drive
        {u"C:\\Mods\\..\\a.ba2", u"C:\\Mods\\..\\a.ba2"},      // the system must resolve ".."
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LongPathForm(WideText(c.path)).View(), c.want) << WideToUtf8(WideText(c.path));
}

} // namespace
