// A scratch Skyrim Data folder for the record resource tests and screenshots: a plug-in whose
// records name meshes (an armor through its addon with both weights, an NPC with FaceGen
// heads, a record of 20,000 fields, a misc item whose mesh lies in an archive, one whose mesh
// is nowhere and whose icon lies loose under textures\), the meshes and textures loose, and a
// packed BSA with one damaged entry and one hostile name.
#pragma once

#include "gamedata/testing/ArchiveWriter.h"
#include "gamedata/testing/PluginWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace resource_game {

using plugin_writer::Bytes;

constexpr std::uint32_t kArmo = 0x01000800, kArma = 0x01000801, kNpc = 0x01000A00, kBig = 0x01000A01,
                        kMisc = 0x01000B00, kGold = 0x01000B01;

inline Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A mesh naming the textures: the header text, then each path behind its 32-bit length.
inline Bytes Mesh(const std::vector<std::string>& textures)
{
    Bytes b = Text("Gamebryo File Format, Version 20.2.0.7\n");
    for (const std::string& t : textures) {
        b.push_back(0x07);
        plugin_writer::PutU32(b, std::uint32_t(t.size()));
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

inline Bytes Dds(std::uint8_t fill)
{
    Bytes b = Text("DDS ");
    b.resize(128 + 64, fill);
    return b;
}

// put(relative path under Data, bytes) writes one file.
inline void WriteResourceGame(const std::function<void(const std::string&, const Bytes&)>& put)
{
    using namespace plugin_writer;
    Layout l{false};
    const Bytes armo = Record(l, "ARMO", kArmo, Cat({SubZ("EDID", "Boots"), Sub("MODL", U32Bytes(kArma))}));
    const Bytes arma = Record(l, "ARMA", kArma,
                              Cat({SubZ("EDID", "BootsAA"), SubZ("MOD2", "armor set\\boots_1.nif"),
                                   SubZ("MOD3", "armor set\\bootsf_1.nif")}));
    const Bytes npc = Record(l, "NPC_", kNpc, Cat({SubZ("EDID", "Lydia"), SubZ("FULL", "Lydia")}));
    Bytes many = SubZ("EDID", "Crowd");
    for (int i = 0; i < 20000; ++i) {
        Bytes field = Sub("DATA", U32Bytes(std::uint32_t(i + 16)));
        many.insert(many.end(), field.begin(), field.end());
    }
    const Bytes big = Record(l, "NPC_", kBig, many);
    const Bytes misc = Record(l, "MISC", kMisc,
                              Cat({SubZ("EDID", "Bell"), SubZ("MODL", "clutter\\bell.nif"),
                                   SubZ("ICON", "sound\\fx\\bell.wav"), Sub("DATA", U32Bytes(5))}));
    const Bytes gold = Record(l, "MISC", kGold,
                              Cat({SubZ("EDID", "Goldbar"), SubZ("MODL", "clutter\\goldbar.nif"),
                                   SubZ("ICON", "interface\\icons\\goldbar.dds")}));
    HeaderSpec h;
    h.version = 1.7f;
    h.masters = {"Skyrim.esm"};
    put("Mod.esp", Plugin(l, h,
                             {TopGroup(l, "ARMO", armo), TopGroup(l, "ARMA", arma), TopGroup(l, "NPC_", Cat({npc, big})),
                              TopGroup(l, "MISC", Cat({misc, gold}))}));
    const Bytes boots = Mesh({"textures\\armor\\loose.dds", "armor\\packed.dds", "armor\\broken.dds",
                              "armor\\missing.dds", "..\\..\\..\\evil.dds", "textures\\armor\\loose.dds"});
    put("meshes/armor set/boots_1.nif", boots);
    put("meshes/armor set/boots_0.nif", Mesh({"armor\\missing.dds"}));
    put("meshes/armor set/bootsf_1.nif", Mesh({}));
    put("meshes/armor set/bootsf_0.nif", Mesh({}));
    put("meshes/actors/character/FaceGenData/FaceGeom/Mod.esp/00000A00.NIF", Mesh({}));
    put("meshes/actors/character/FaceGenData/FaceGeom/Skyrim.esm/00000A00.NIF", Mesh({}));
    put("textures/armor/loose.dds", Dds(1));
    put("textures/interface/icons/goldbar.dds", Dds(5));
    put("sound/fx/bell.wav", Text(std::string_view("RIFF\x08\0\0\0WAVEdata", 16)));

    // The archive: packed by default, one damaged entry and one hostile name.
    BsaFixture bsa = WriteBsa({{"textures\\armor", "packed.dds", Dds(2)},
                               {"textures\\armor", "broken.dds", Dds(3)},
                               {"textures\\..\\..\\..", "evil.dds", Dds(4)},
                               {"meshes\\clutter", "bell.nif", Mesh({"armor\\packed.dds"})}},
                              {104, 0x3 | 0x4});
    // The broken entry's zlib stream is spoiled past its 32-bit size.
    std::uint32_t at = 0;
    for (int i = 0; i < 4; ++i)
        at |= std::uint32_t(bsa.bytes[std::size_t(bsa.fileRecordOffsets[1] + 12 + i)]) << (8 * i);
    for (std::size_t i = at + 4; i < at + 12; ++i)
        bsa.bytes[i] = 0xEE;
    put("Test.bsa", bsa.bytes);
}

} // namespace resource_game
