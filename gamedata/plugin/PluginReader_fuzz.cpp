// Feeds arbitrary bytes to the plug-in reader (open, every kind of walk, the armour-addon
// search), to the STRINGS parser (also as the plug-in's own table) and to the unpacking of
// a compressed record's stored bytes.
#include "PluginReader.h"
#include "StringsTable.h"

#include "gamedata/archive/PackedBlock.h"

#include "gamedata/testing/FakePluginHost.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    plugin_testing::FakePluginHost host;
    host.answerYes = size > 0 && (data[0] & 1) != 0;
    host.gameId = "Skyrim";
    host.Put("Data\\Fuzz.esp", bytes);
    host.Put("Data\\Strings\\Fuzz_English.STRINGS", bytes);
    PluginReader reader(&host);
    std::string path = "Data\\Fuzz.esp";
    reader.Open(path);
    for (const char* types : {"*", "NPC_", "ARMO|WEAP|CELL"}) {
        PluginCache cache;
        std::vector<std::string> unused;
        reader.FindRecords(types, unused, false, cache, true);
        for (std::int32_t i = 1; i <= cache.GroupCount(); ++i)
            for (std::int32_t j = 1; j <= cache.GroupRecordCount(i); ++j) {
                const RecordGroup& g = cache.Group(i);
                (void)g.At(j).EditorId();
                (void)g.At(j).FullNameBytes();
                (void)g.At(j).WeaponDamage(kGameSkyrim);
                // Entries are read back from the record's bytes: every one, last first.
                for (std::int32_t k = g.At(j).SubrecordCount(); k >= 1; --k)
                    (void)g.At(j).SubrecordView(k);
            }
    }
    ArmorAddonInfo info;
    reader.ReadArmorAddon(size >= 4 ? std::uint32_t(data[size - 1]) << 8 : 0x800, info);
    StringTable table;
    ParseStringsTable(bytes, table);
    std::vector<std::uint8_t> stored = bytes;
    (void)UnpackEntryData(stored, "", false);
    return 0;
}
