/*
 * Writes a sample plug-in into a temporary folder and checks StatPluginFile and ReadPluginFile
 * against the real file system: stamp, whole contents, missing file and folder. It then opens the
 * file with a PluginReader, stores its stamp in a cache, and moves the write time forward to see
 * the change detected.
 */
#include "PluginReader.h"

#include "core/testing/TestSupport.h"
#include "gamedata/testing/PluginWriter.h"

#include <gtest/gtest.h>

#include <chrono>

using testing_support::TempDir;

TEST(PluginFiles, ThePlatformSideReadsStampsAndWholeFiles)
{
    TempDir dir;
    const auto bytes = plugin_writer::SamplePlugin({});
    const std::string path = dir.Write("Data/Mod.esp", bytes).string();
    FileStamp stamp = StatPluginFile(path);
    EXPECT_TRUE(stamp.exists);
    EXPECT_EQ(stamp.size, std::int64_t(bytes.size()));
    // Three stale bytes show that a read replaces the contents rather than appending to them.
    std::vector<std::uint8_t> into(3, 9);
    ASSERT_TRUE(ReadPluginFile(path, into));
    EXPECT_EQ(into, bytes);
    EXPECT_FALSE(StatPluginFile(path + ".missing").exists);
    // A missing file gives the size -1 as well as exists false.
    EXPECT_EQ(StatPluginFile(path + ".missing").size, -1);
    EXPECT_FALSE(ReadPluginFile(path + ".missing", into));
    EXPECT_FALSE(StatPluginFile(dir.Path().string()).exists) << "a folder is not a plug-in";

    PluginReader reader;
    std::string p = path;
    EXPECT_EQ(reader.Open(p), std::int64_t(bytes.size()));
    // A new write time makes the cache of the file report a change.
    PluginCache cache;
    cache.Open(path, reader.Header(), StatPluginFile(path));
    // Only the write time moves, by an hour, while the size stays the same, so time alone makes
    // ChangedOnDisk true.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
    EXPECT_TRUE(cache.ChangedOnDisk(StatPluginFile(path)));
}
