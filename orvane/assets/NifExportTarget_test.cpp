/*
 * Checks NifTextureExportPath for the folder C:\out with one table of texture names and modes.
 * Each row is either a path or a null to show that nothing is returned, which covers both modes,
 * an unknown mode, and names that climb out with "..".
 */
#include "orvane/assets/NifExportTarget.h"

#include <gtest/gtest.h>

namespace {

TEST(NifTextureExportPath, PutsTexturesUnderTheMeshFolderOrBesideIt)
{
    // Each row is one call: the texture as the mesh names it, the mode, and the full path
    // expected.
    struct Case {
        const char* texture;
        int mode;
        const char* expected;  // nullptr: nothing written
    } const cases[] = {
        {"a\\b.dds", 0, "C:\\out\\Textures\\a\\b.dds"},
        {"textures\\a\\b.dds", 0, "C:\\out\\textures\\a\\b.dds"},
        {"Data\\Textures\\a\\b.dds", 0, "C:\\out\\Textures\\a\\b.dds"},
        {"\\a\\b.dds", 0, "C:\\out\\Textures\\a\\b.dds"},
        {"textures\\a\\b.dds", 1, "C:\\out\\b.dds"},
        {"b.dds", 1, "C:\\out\\b.dds"},
        {"a\\b.dds", -1, nullptr},
        {"..\\x.dds", 1, "C:\\out\\x.dds"},  // only the file name is used beside the mesh
        {"textures\\..\\..\\x.dds", 0, nullptr},
        {"data\\textures\\..\\..\\x.dds", 0, nullptr},
        {"..\\x.dds", 0, nullptr},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the row's texture and mode, since every row shares
        // one test.
        SCOPED_TRACE(std::string(c.texture) + " mode " + std::to_string(c.mode));
        std::optional<std::string> target = NifTextureExportPath("C:\\out", c.texture, c.mode);
        if (!c.expected)
            EXPECT_FALSE(target.has_value()) << *target;
        else
            EXPECT_EQ(target.value_or("<none>"), c.expected);
    }
}

} // namespace
