/*
 * Tests asset lookup against a scratch game folder. Loose files win over archives and are not
 * copied. Archive hits are written into the work folder under their stored names. Damaged entries
 * fail, entry names that leave the folder are refused, and cp1252 names are written whole.
 * Fallout4 searches BA2 archives. The fixture builds one BSA, with one damaged entry, and one BA2.
 * It sets the global current game, archive sets, temp folders and resolver roots, and TearDown
 * resets them all. Separate tests cover AlternateSoundName, ArchiveNameToWide, JoinInsideFolder
 * and WriteFileCreatingFolders directly.
 */
#include "AssetLocator.h"

#include "core/files/PathResolver.h"
#include "core/testing/TestSupport.h"
#include "gamedata/archive/ArchiveSet.h"
#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "gamedata/archive/ArchiveText.h"
#include "gamedata/archive/ExtractTarget.h"
#include "GamePathSet.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testing_support::Bytes;
using testing_support::ReadAll;
using testing_support::TempDir;

// A scratch game: a Data folder with loose files and archives, the current game set to it.
struct AssetLocatorTest : ::testing::Test {
    // Owns the scratch tree. root is its path with a trailing backslash; temp is the work folder
    // under it, which setup never creates.
    TempDir dir;
    std::string root;  // 8-bit, "\"-separated as the game paths are
    std::string temp;

    // Makes game the current one: fresh archive sets and temp folders for every game, with only
    // this game's entries filled, and resolver roots set to Data. Archives must still be opened
    // afterwards.
    void UseGame(int game, const char* id)
    {
        gCurrentGame = game;
        gCurrentGameId = id;
        gArchiveSets.clear();
        gArchiveSets.resize(kGameCount);
        gGameTempFolders.assign(kGameCount, "");
        gGameTempFolders[std::size_t(game)] = temp;
        gArchiveSets[std::size_t(game)].SetDataFolder(root + "Data\\");
        gPathResolver.SetRoots({root + "Data\\"});
    }
    void SetUp() override
    {
        root = dir.Path().string() + "\\";
        // The work folder is left uncreated, so tests can check its absence to show that nothing
        // was written.
        temp = root + "Work\\SkyrimOrvTemp";
        // The only loose file is a mesh, while the BSA holds other meshes, so the
        // loose-before-archive order can be seen.
        dir.Write("Data/meshes/loose.nif", "loose mesh");
        // Besides ordinary assets, the BSA holds names that climb with "..", start with a drive,
        // use "...", start with "\", or are spelled in cp1252.
        auto skyrim = WriteBsa({{"sound\\fx", "a.xwm", Bytes("xwm sound")},
                                {"meshes\\armor", "iron.nif", Bytes("packed mesh")},
                                {"textures\\armor", "iron.dds", Bytes("texture")},
                                {"meshes", "bad.nif", Bytes("this entry will be damaged")},
                                {"..\\..\\evil", "x.dds", Bytes("escape")},
                                {"c:\\evil", "y.dds", Bytes("drive")},
                                {"a\\...\\b", "z.dds", Bytes("dots")},
                                {"\\rooted", "r.dds", Bytes("rooted")},
                                {"misc", "t\xE4st.bin", Bytes("cp1252 name")}},
                               {104, 0x7});
        auto& b = skyrim.bytes;
        // Flips one byte found through the fourth file record (bad.nif), so that entry no longer
        // unpacks.
        b[LoadU32(b.data() + skyrim.fileRecordOffsets[3] + 12) + 6] ^= 0x77;
        dir.Write("Data/Skyrim - Test.bsa", b);
        dir.Write("Data/Fallout4 - Test.ba2", WriteBa2General({{"Sound\\FX\\b.xwm", Bytes("fo4 sound")},
                                                                    {"misc\\t\xE4st.bin", Bytes("cp1252 name")}}).bytes);
        UseGame(1, "Skyrim");
        // Only the BSA is opened here; the BA2 is opened by the tests that switch to Fallout4.
        ASSERT_EQ(gArchiveSets[1].OpenArchive("Skyrim - Test.bsa"), 1);
    }
    void TearDown() override
    {
        gCurrentGame = -1;
        gCurrentGameId.clear();
        gArchiveSets.clear();
        gGameTempFolders.clear();
        gPathResolver.SetRoots({});
    }
    // Turns a game-style "\" path into "/" so std::filesystem can use it on the test host.
    std::filesystem::path Host(const std::string& path) const
    {
        std::string p = path;
        std::replace(p.begin(), p.end(), '\\', '/');
        return p;
    }
};

TEST_F(AssetLocatorTest, ArchiveHitsAreWrittenIntoTheWorkFolder)
{
    struct Case { const char* asked; const char* file; const char* ext; const char* contents; };
    const Case cases[] = {
        {"sound\\fx\\a.wav", "sound\\fx\\a.xwm", "xwm", "xwm sound"},  // the other sound extension
        {"armor\\iron.nif", "meshes\\armor\\iron.nif", "nif", "packed mesh"},
        {"armor\\iron.dds", "textures\\armor\\iron.dds", "dds", "texture"},
        {"Data\\Meshes\\Armor\\Iron.NIF", "meshes\\armor\\iron.nif", "nif", "packed mesh"},
    };
    for (const Case& c : cases) {
        GameAsset a = FindGameAsset(c.asked, true, true);
        ASSERT_EQ(a.found, 1) << c.asked << ": " << a.status.message;
        // The file is written under the entry's stored name, not the name asked for.
        EXPECT_EQ(a.path, temp + "\\" + c.file) << c.asked;
        EXPECT_EQ(a.extension, c.ext) << c.asked;
        EXPECT_EQ(ReadAll(Host(a.path)), Bytes(c.contents)) << c.asked;
    }
}

TEST_F(AssetLocatorTest, LooseFilesComeFirstAndAreNotCopied)
{
    // Found loose: path is the Data file itself, and the work folder stays uncreated.
    GameAsset a = FindGameAsset("meshes\\loose.nif", true, true);
    EXPECT_EQ(a.found, 1);
    EXPECT_EQ(a.path, root + "Data\\meshes\\loose.nif");
    EXPECT_FALSE(std::filesystem::exists(Host(temp)));

    struct Case { const char* asked; bool archives; };
    // Misses: a sound with archives switched off (only the BSA holds a.xwm), an entry no archive
    // holds, a name with no extension, and a ']' in the extension.
    for (const Case& c : {Case{"sound\\fx\\a.wav", false}, Case{"meshes\\none.nif", true}, Case{"noextension", true},
                          Case{"a.b]c", true}}) {
        GameAsset miss = FindGameAsset(c.asked, c.archives, true);
        EXPECT_EQ(miss.found, 0) << c.asked;
        EXPECT_TRUE(miss.path.empty()) << c.asked;
    }
}

TEST_F(AssetLocatorTest, DamagedEntryIsAFailureNotAnEmptyFile)
{
    // bad.nif is found in the archive, but its stored bytes no longer inflate.
    GameAsset a = FindGameAsset("meshes\\bad.nif", true, true);
    EXPECT_EQ(a.found, 0);
    EXPECT_EQ(a.status.error, ArchiveError::BadCompression);
    // No partial file is left on disk.
    EXPECT_FALSE(std::filesystem::exists(Host(temp + "\\meshes\\bad.nif")));
}

TEST_F(AssetLocatorTest, HostileEntryNamesNeverLeaveTheWorkFolder)
{
    // Each stored name would land outside the work folder once joined, so each is refused with a
    // failed status.
    for (const char* asked : {"..\\..\\evil\\x.dds", "c:\\evil\\y.dds", "a\\...\\b\\z.dds"}) {
        GameAsset a = FindGameAsset(asked, true, true);
        EXPECT_EQ(a.found, 0) << asked;
        EXPECT_FALSE(a.status.Ok()) << asked;
    }
    GameAsset rooted = FindGameAsset("\\rooted\\r.dds", true, true);  // a leading "\" stays inside
    EXPECT_EQ(rooted.found, 1) << rooted.status.message;
    EXPECT_EQ(rooted.path, temp + "\\rooted\\r.dds");
    // Walks the whole scratch tree: no file or folder from the refused names may exist anywhere in
    // it.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path())) {
        const std::string p = e.path().string();
        EXPECT_TRUE(p.find("evil") == std::string::npos && p.find("...") == std::string::npos) << p;
    }
}

TEST_F(AssetLocatorTest, EntryNamesInAnotherCodePageAreWrittenWhole)
{
    // "täst.bin" in cp1252, as real BSAs and BA2s hold it: not UTF-8, so never a UTF-8 path.
    for (const char* id : {"Skyrim", "Fallout4"}) {
        // The second pass makes game 0 Fallout4 and opens the BA2, so the same name is checked in
        // both archive kinds.
        if (std::string_view(id) == "Fallout4") {
            UseGame(0, id);
            ASSERT_EQ(gArchiveSets[0].OpenArchive("Fallout4 - Test.ba2"), 1);
        }
        GameAsset a = FindGameAsset("misc\\t\xE4st.bin", true, true);
        ASSERT_EQ(a.found, 1) << id << ": " << a.status.message;
        // widePath carries the decoded name, so the check reads UTF-16 text rather than the 8-bit
        // path.
        EXPECT_TRUE(a.widePath.View().ends_with(u"\\misc\\t\u00E4st.bin")) << id;
        EXPECT_EQ(ReadAll(FsPathOf(a.widePath)), Bytes("cp1252 name")) << id;
        std::vector<WideText> names;
        // Lists the folder to show exactly one file exists, under the decoded name, with no second
        // file under another spelling.
        for (const auto& e : std::filesystem::directory_iterator(FsPathOf(WidePathOf(temp + "\\misc"))))
            names.push_back(FromFsPath(e.path().filename()));
        EXPECT_EQ(names, std::vector<WideText>{W(u"t\u00E4st.bin")}) << id;
        // Removes the work folder so the Fallout4 pass starts empty in the same folder.
        std::filesystem::remove_all(FsPathOf(WidePathOf(temp)));
    }
}

// A name that is valid UTF-8 decodes as UTF-8. An overlong form, a cut sequence or an encoded
// surrogate makes the whole name fall back to the system code page.
TEST(ArchiveNameToWide, Utf8WhenValidElseTheSystemCodePage)
{
    struct Case { const char* name; std::u16string_view want; };
    const Case cases[] = {
        {"textures\\\xE4\xB8\xAD\xE6\x96\x87.dds", u"textures\\\u4E2D\u6587.dds"},  // UTF-8
        {"t\xE4st.bin", u"t\u00E4st.bin"},                                          // cp1252
        {"\xC0\xAF.txt", u"\u00C0\u00AF.txt"},                                    // overlong "/" is no UTF-8
        {"a\xE4\xB8", u"a\u00E4\u00B8"},                                          // cut sequence
        {"\xED\xA0\xBF", u"\u00ED\u00A0\u00BF"},                               // a surrogate in UTF-8 form
        {"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveNameToWide(c.name).View(), c.want) << c.name;
}

TEST_F(AssetLocatorTest, Fallout4SearchesItsBa2Archives)
{
    // Fallout4 gets its own temp folder, so the path check shows the current game's folder is the
    // one used.
    UseGame(0, "Fallout4");
    gGameTempFolders[0] = root + "Work\\Fallout4OrvTemp";
    ASSERT_EQ(gArchiveSets[0].OpenArchive("Fallout4 - Test.ba2"), 1);
    GameAsset a = FindGameAsset("sound\\fx\\b.wav", true, true);
    ASSERT_EQ(a.found, 1) << a.status.message;
    // The written path keeps the BA2's stored capitals, and the .wav that was asked for is found
    // as .xwm.
    EXPECT_EQ(a.path, root + "Work\\Fallout4OrvTemp\\Sound\\FX\\b.xwm");
    EXPECT_EQ(ReadAll(Host(a.path)), Bytes("fo4 sound"));
}

TEST_F(AssetLocatorTest, AssetSourceNamesWhereAFileComesFrom)
{
    struct Case { const char* path; const char* source; const char* pathAfter; int result; };
    const Case cases[] = {
        {"meshes\\loose.nif", "Alone", "meshes\\loose.nif", 1},
        {"armor\\iron.nif", "Skyrim - Test.bsa", "armor\\iron.nif", 1},  // found by the variants
        {"bad.nif", "Skyrim - Test.bsa", "meshes\\bad.nif", 1},                // found as meshes\ + path
        {"sound\\fx\\a.wav", "Skyrim - Test.bsa", "sound\\fx\\a.xwm", 1},
        {"textures\\none.dds", "Null", "textures\\none.dds", 0},
    };
    for (const Case& c : cases) {
        std::string path = c.path, source;
        EXPECT_EQ(AssetSource(path, source), c.result) << c.path;
        EXPECT_EQ(source, c.source) << c.path;
        EXPECT_EQ(path, c.pathAfter) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(Host(temp)));  // no data read, nothing written
}

TEST_F(AssetLocatorTest, LocateAssetGivesTheFileOrTheArchiveAndTheEntry)
{
    struct Case { const char* path; const char* place; };
    const Case cases[] = {
        {"loose.nif", "Data\\meshes\\loose.nif"},  // the type folder the resolver found it in
        {"meshes\\loose.nif", "Data\\meshes\\loose.nif"},
        {"armor\\iron.nif", "Data\\Skyrim - Test.bsa\\meshes\\armor\\iron.nif"},
        {"armor\\iron.dds", "Data\\Skyrim - Test.bsa\\textures\\armor\\iron.dds"},
        {"sound\\fx\\a.wav", "Data\\Skyrim - Test.bsa\\sound\\fx\\a.xwm"},
        {"textures\\none.dds", ""},
    };
    // Expected places are relative to root. An empty expectation means found nowhere, so the text
    // must be empty.
    for (const Case& c : cases) {
        const AssetPlace place = LocateAsset(c.path);
        EXPECT_EQ(AssetPlaceText(place), *c.place ? root + c.place : std::string()) << c.path;
    }
    // Fallout 4 looks in its BA2 archives the same way.
    UseGame(0, "Fallout4");
    ASSERT_EQ(gArchiveSets[0].OpenArchive("Fallout4 - Test.ba2"), 1);
    EXPECT_EQ(AssetPlaceText(LocateAsset("sound\\fx\\b.xwm")),
              root + "Data\\Fallout4 - Test.ba2\\Sound\\FX\\b.xwm");
    EXPECT_FALSE(std::filesystem::exists(Host(temp)));  // nothing is read or written
}

// Each known game pairs wav with one extension in both directions; an unknown id such as Morrowind
// gives an empty string.
TEST(AlternateSoundName, ByGame)
{
    struct Case { const char* id; const char* path; const char* ext; const char* want; };
    const Case cases[] = {
        {"Skyrim", "a.wav", "wav", "a.xwm"},     {"Skyrim", "a.xwm", "xwm", "a.wav"},
        {"Fallout4", "a.wav", "wav", "a.xwm"},   {"FalloutNV", "a.wav", "wav", "a.ogg"},
        {"Fallout3", "a.wav", "wav", "a.mp3"},   {"Oblivion", "a.mp3", "mp3", "a.wav"},
        {"Oblivion", "a.wav", "wav", "a.mp3"},   {"Morrowind", "a.wav", "wav", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlternateSoundName(c.path, c.ext, c.id), c.want) << c.id << " " << c.path;
}

// The 8-bit and UTF-16 forms must agree on every case. Nothing is returned for names that climb
// out, carry a drive or UNC root, end in a folder, hold a stream colon, use a dotted segment such
// as "..." or ". .", or are empty. "/" becomes "\", and a single leading "\" is dropped.
TEST(JoinInsideFolder, RefusesNamesThatLeaveTheFolder)
{
    struct Case { const char* relative; const char* want; };
    const Case cases[] = {
        {"meshes\\a.nif", "W\\meshes\\a.nif"}, {"\\meshes\\a.nif", "W\\meshes\\a.nif"},
        {"..\\x.dll", nullptr},                {"a\\..\\..\\x.dll", nullptr},
        {"a/../../x.dll", nullptr},            {"C:\\x.dll", nullptr},
        {"c:x.dll", nullptr},                  {"\\\\server\\share\\x", nullptr},
        {"/etc/passwd", nullptr},              {"a\\. .\\x", nullptr},
        {"a\\...\\x", nullptr},                {"", nullptr},
        {"folder\\", nullptr},                 {"a.b\\.c", "W\\a.b\\.c"},
        {"a/b/c.nif", "W\\a\\b\\c.nif"},          {"x.txt:stream", nullptr},
        {"..", nullptr},                       {"a\\..", nullptr},
    };
    for (const Case& c : cases) {
        const auto got = JoinInsideFolder("W", c.relative);
        const auto wide = JoinInsideFolder(W(u"W"), ArchiveNameToWide(c.relative));
        if (c.want) {
            EXPECT_EQ(got, std::optional<std::string>(c.want)) << c.relative;
            EXPECT_EQ(wide, std::optional<WideText>(ArchiveNameToWide(c.want))) << c.relative;
        } else {
            EXPECT_FALSE(got) << c.relative << " gave " << got.value_or("");
            EXPECT_FALSE(wide) << c.relative;
        }
    }
    // A folder that already ends in "\" does not get a second one.
    EXPECT_EQ(JoinInsideFolder("W\\", "a"), std::optional<std::string>("W\\a"));
    // Non-ASCII text on both sides joins unchanged in UTF-16.
    EXPECT_EQ(JoinInsideFolder(W(u"C:\\测试 a.bsa"), W(u"中文/名.txt")), W(u"C:\\测试 a.bsa\\中文\\名.txt"));
    // An empty work folder would make the name rooted or relative to the current folder.
    EXPECT_FALSE(JoinInsideFolder("", "a.dds"));
    EXPECT_FALSE(JoinInsideFolder(WideText(), W(u"a.dds")));
}

TEST(WriteFileCreatingFolders, CreatesMissingFolders)
{
    TempDir dir;
    const std::string target = dir.Path().string() + "\\one\\two\\three.bin";
    // The missing folders are created before the write, and success returns 1.
    EXPECT_EQ(WriteFileCreatingFolders(target, Bytes("abc")), 1);
    std::string host = target;
    std::replace(host.begin(), host.end(), '\\', '/');
    EXPECT_EQ(ReadAll(host), Bytes("abc"));
    // A bare file name with no folder part returns 0.
    EXPECT_EQ(WriteFileCreatingFolders("nofolder.bin", Bytes("x")), 0);
}

} // namespace
