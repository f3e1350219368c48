// Writes small BSA and BA2 archives of every layout into a fuzzer's corpus folder.
#include "gamedata/testing/ArchiveWriter.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::vector<std::uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

void Save(const std::filesystem::path& dir, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    // The corpus folder argument is required, and the folder must already exist because nothing
    // here creates it.
    if (argc < 2)
        return 2;
    const std::filesystem::path dir = argv[1];
    // The entries cover a repeated folder, one packing toggle, empty data, and names holding bytes
    // outside ASCII.
    const std::vector<BsaFixtureEntry> files = {
        {"meshes\\armor", "a.nif", B("Gamebryo File Format"), false},
        {"meshes\\armor", "b.nif", B("packed packed packed packed"), true},
        {"textures", "c.dds", B("DDS |some texture bytes"), false},
        {"\xE4\xB8\xAD", "\xD6\xD0.txt", B(""), false},
        {"misc", "t\xE4st.bin", B("cp1252 name"), false},
    };
    // In WriteBsa terms, 0x4 makes packing the default and 0x100 embeds names only on version 104,
    // so just {104, 0x107} embeds names, while {103, 0x707} packs by default without embedding;
    // the outputs are named bsa0 to bsa4.
    const std::pair<std::uint32_t, std::uint32_t> layouts[] = {{103, 0x3}, {103, 0x707}, {104, 0x7}, {104, 0x107}, {104, 0x247}};
    int n = 0;
    for (auto [version, flags] : layouts)
        Save(dir, "bsa" + std::to_string(n++), WriteBsa(files, {version, flags}).bytes);
    Save(dir, "ba2gnrl", WriteBa2General({{"a\\b.txt", B("plain text"), false}, {"c.txt", B("packed packed packed"), true}}).bytes);
    // Same general layout, with header version 8.
    Save(dir, "ba2gnrl8", WriteBa2General({{"x.bin", B("eight")}}, 8).bytes);
    // The first texture has two packed mip chunks; the second has one chunk stored raw.
    Save(dir, "ba2dx10", WriteBa2Textures({{"t\\a.dds", 4, 4, 2, 71, {B("mip0mip0"), B("mip1")}},
                                           {"t\\b.dds", 8, 8, 1, 87, {B("rgba")}, false}})
                             .bytes);
    // Packed entry bodies for the unpacking fuzzer: a u32 size and a zlib stream.
    const auto packed = B("some file contents, some file contents");
    // The text is 38 bytes, so the length fits in the first byte and the other three are zero.
    auto body = std::vector<std::uint8_t>{std::uint8_t(packed.size()), 0, 0, 0};
    const auto stream = DeflateBytes(packed);
    body.insert(body.end(), stream.begin(), stream.end());
    Save(dir, "packed", body);
    return 0;
}
