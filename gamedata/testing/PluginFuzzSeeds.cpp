// Writes the plug-in reader's fuzz seeds: plug-ins of both header widths, localized ones
// with their STRINGS tables, and damaged shapes.
#include "gamedata/testing/PluginWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace plugin_writer;

namespace {

void Save(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes)
{
    // Opening with plain out mode truncates an existing file.
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // Each seed is written once per header width, with suffix "20" or "24".
    for (bool shortHeaders : {false, true}) {
        Layout l{shortHeaders};
        std::string w = shortHeaders ? "20" : "24";
        Bytes sample = SamplePlugin(l);
        Save(dir, "sample" + w, sample);
        HeaderSpec h;
        h.flags = 0x80;
        // Extra data ends with four bytes that belong to no subrecord.
        h.extra = Cat({SubU32("INTV", 1), Sub("ONAM", {}), U32Bytes(0x800)});
        Save(dir, "localized" + w,
             Plugin(l, h, {TopGroup(l, "WEAP", Record(l, "WEAP", 0x801, LocalizedItemData("Sword", 1, 5), 0, true))}));
        Bytes zeroGroup = sample;
        // The sample's header record has this same spec, so its size + 4 is the first group's size
        // field, which is set to zero.
        PatchU32(zeroGroup, HeaderRecord(l, {0x1, 0.94f, "Tester", "Sample", {"Skyrim.esm", "Update.esm"}, {}}).size() + 4, 0);
        Save(dir, "zero-group" + w, zeroGroup);
        // An XXXX subrecord carrying 70000, an empty NVNM, then 16 bytes outside any subrecord.
        Bytes nav = Cat({SubZ("EDID", "Nav"), SubU32("XXXX", 70000), Sub("NVNM", Bytes{}), Bytes(16, 0xEE)});
        Save(dir, "navmesh" + w, Plugin(l, {}, {TopGroup(l, "NAVM", Record(l, "NAVM", 0x900, nav))}));
        Bytes offsets(300, 0x5A);
        // An OFST signature with a zero u16 size, followed by 300 loose bytes, the value XXXX
        // carries.
        Bytes world = Cat({SubZ("EDID", "World"), SubU32("XXXX", 300), Bytes{'O', 'F', 'S', 'T', 0, 0}, offsets});
        Save(dir, "world" + w, Plugin(l, {}, {TopGroup(l, "WRLD", Record(l, "WRLD", 0x3C, world, 0, true))}));
        // Signatures starting with a digit, a colon and a zero byte.
        Bytes weather = Cat({SubZ("EDID", "Rain"), SubZ("00TX", "a.dds"), SubZ(":0TX", "b.dds"),
                             Sub(std::string_view("\0IAD", 4), Bytes{1, 0})});
        Save(dir, "weather" + w, Plugin(l, {}, {TopGroup(l, "WTHR", Record(l, "WTHR", 0x500, weather))}));
        // 16 zero bytes follow MOD2 outside any subrecord.
        Bytes arma = Cat({SubZ("EDID", "Addon"), Sub("BOD2", Bytes(8, 0)), SubZ("MOD2", "a.nif"), Bytes(16, 0)});
        Save(dir, "arma" + w, Plugin(l, {}, {TopGroup(l, "ARMA", Record(l, "ARMA", 0x800, arma))}));
    }
    Bytes strings = StringsFile({{1, "One"}, {2, ""}, {3, "Three"}});
    Save(dir, "strings", strings);
    // 20 bytes are the 8-byte header plus 12 of the 24-byte directory, so the file ends
    // mid-directory with no string data.
    Save(dir, "strings-cut", Bytes(strings.begin(), strings.begin() + 20));
    // Each string is prefixed with its length, terminator included.
    Save(dir, "dlstrings", StringsFile({{1, "Long text"}}, StringsKind::LengthPrefixed));
    return 0;
}
