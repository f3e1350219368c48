// Writes a small generated BSA archive (nested folders, several file types, packed and
// stored entries) to the path given, for screenshots and trying Marlune by hand.
#include "gamedata/testing/ArchiveWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // Exactly one argument, the output path, is accepted; otherwise usage is shown and the exit
    // code is 2, kept apart from the write failure's 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: marlune_demo_archive <output.bsa>\n");
        return 2;
    }
    const auto bytes = [](std::string text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    std::vector<BsaFixtureEntry> entries;
    const char* armour[] = {"cuirass", "boots", "gauntlets", "helmet", "shield"};
    // Four sets times five pieces give 40 entries, a mesh in a folder such as meshes\armor\iron
    // and a texture in the matching textures folder; with the six entries below the archive holds
    // 46 files.
    for (const char* set : {"iron", "steel", "glass", "daedric"})
        for (const char* piece : armour) {
            entries.push_back({std::string("meshes\\armor\\") + set, std::string(piece) + ".nif",
                               bytes("Gamebryo File Format, Version 20.2.0.7\n" + std::string(piece)), false});
            // Each texture is 205 bytes ("DDS |" and 200 x's), and the textures are the only
            // entries with true in the last field.
            entries.push_back({std::string("textures\\armor\\") + set, std::string(piece) + ".dds",
                               bytes("DDS |" + std::string(200, 'x')), true});
        }
    entries.push_back({"meshes\\clutter", "bowl.nif", bytes("Gamebryo File Format bowl"), false});
    entries.push_back({"sound\\fx", "hit.wav", bytes("RIFF hit"), false});
    entries.push_back({"sound\\fx", "swing.xwm", bytes("RIFF swing"), false});
    entries.push_back({"interface", "readme.txt", bytes("generated archive"), false});
    entries.push_back({"interface", "map.swf", bytes("FWS"), false});
    entries.push_back({"scripts", "quest.pex", bytes("script"), false});
    const BsaFixture fixture = WriteBsa(entries, {104, 0x7});
    std::FILE* out = std::fopen(argv[1], "wb");
    // Fails when the file cannot be opened or fewer bytes than the whole archive were written.
    if (!out || std::fwrite(fixture.bytes.data(), 1, fixture.bytes.size(), out) != fixture.bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // fclose is checked too, since buffered bytes may only fail to reach the disk when the file is
    // closed.
    return std::fclose(out) == 0 ? 0 : 1;
}
