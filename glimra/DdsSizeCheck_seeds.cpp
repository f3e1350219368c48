// Writes the DDS check's fuzz seeds: headers of every kind the check tells apart (a plain
// texture whole and cut, levels claimed past the most, cube maps and volumes whole and cut, a
// side of 0, colour masks D3DX does not read, no pixel-format flags), each followed by the
// data the case needs, and headers cut short (the plain one and the DX10 one).
#include "DdsHead_test.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    struct Seed {
        std::vector<std::uint8_t> head;
        std::size_t data;
        std::size_t cutTo = SIZE_MAX;  // the file's size, when less than the head's and the data's
    };
    std::vector<std::uint8_t> dx10 = DdsHead(4, 4, 0, "DX10");
    dx10.resize(148);
    dx10[128] = 98;  // BC7
    dx10[132] = 3;   // a 2D texture
    const Seed seeds[] = {
        {DdsHead(64, 64, 7, "DXT1"), 2744},
        {DdsHead(64, 64, 7, "DXT1"), 2743},
        {DdsHead(64, 64, 0xFFFFFFFF, "DXT1"), 2744},
        {DdsHead(16, 8, 0, "ATI2"), 127},
        {DdsHead(8, 8, 0, nullptr), 256},
        {DdsHead(16, 16, 0, "DXT1", 0xFE00), 6 * 128},
        {DdsHead(16, 16, 0, "DXT1", 0xFE00), 3 * 128},
        {DdsHead(8, 8, 0, nullptr, 0x200000, 0xFFFFFFFF), 4 * 256},
        {DdsHead(8, 8, 4, "DXT1", 0x200000, 4), 4 * 32 + 2 * 8 + 8 + 8},
        {DdsHead(0, 256, 0, "DXT1"), 256 * 256 / 2},
        {WithLayout(DdsHead(8, 8, 0, nullptr), 0x40, 24, {0x0000F0, 0x00FF0F, 0xFF0000, 0}), 8 * 8 * 3},
        {WithLayout(DdsHead(8, 8, 0, nullptr), 0x20001, 16, {0x00FF, 0, 0, 0xFF00}), 8 * 8 * 2},
        {WithLayout(DdsHead(8, 8, 0, nullptr), 0, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}), 8 * 8 * 4},
        {DdsHead(64, 64, 0, "DXT1"), 2048, 100},
        {dx10, 16, 140},
    };
    int n = 0;
    for (const Seed& s : seeds) {
        std::vector<std::uint8_t> bytes = s.head;
        bytes.resize(std::min(bytes.size() + s.data, s.cutTo), 0x5A);
        std::ofstream out(std::filesystem::path(argv[1]) / ("seed-dds-" + std::to_string(n++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return 0;
}
