// Generated plug-ins of a realistic size and shape, streamed to a file, for the benchmarks:
// "real": many small records, a fifth compressed 2-4:1, as the games' masters are;
// "heavy": fewer, larger records of near-random bytes (terrain, navigation meshes).
#pragma once

#include "gamedata/testing/PluginWriter.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace plugin_writer {

struct PluginGenerator {
    Layout l{};
    std::mt19937 rng{12345};
    std::uint32_t nextId = 0x01000800;
    std::size_t records = 0;
    std::size_t compressed = 0;
    std::size_t inflated = 0;  // bytes of compressed records once inflated

    Bytes Noise(std::size_t n, int spread)
    {
        // Small deltas, as in terrain, navigation and coordinate data: compresses 2-4:1
        // for small spreads, hardly at all for large ones.
        Bytes b(n);
        std::uint8_t v = 0;
        for (auto& x : b)
            x = v = std::uint8_t(v + int(rng() % std::uint32_t(spread)) - spread / 2);
        return b;
    }

    void Add(Bytes& into, std::string_view type, const Bytes& data, bool pack = false)
    {
        Bytes r = Record(l, type, nextId++, data, 0, pack);
        into.insert(into.end(), r.begin(), r.end());
        ++records;
        if (pack) {
            ++compressed;
            inflated += data.size();
        }
    }

    // A cell record followed by its children group of persistent and temporary references.
    Bytes CellOf(const Bytes& persistent, const Bytes& temporary)
    {
        Bytes cell;
        std::uint32_t id = nextId;
        Add(cell, "CELL", Cat({SubZ("EDID", "Cell" + std::to_string(id)), Sub("DATA", Bytes{1, 0}),
                               Sub("XCLC", Bytes(12, 0)), SubU32("LTMP", 0)}));
        return Cat({cell, Group(l, id, 6, Cat({Group(l, id, 8, persistent), Group(l, id, 9, temporary)}))});
    }

    // Heavy: large terrain and navigation records of near-random bytes (about 1.2:1).
    Bytes HeavyCell()
    {
        Bytes temporary, persistent;
        for (int i = 0; i < 7; ++i)
            Add(temporary, "REFR", Cat({SubU32("NAME", 0x0100FFFF), Sub("DATA", Noise(24, 64)),
                                        Sub("XSCL", Bytes{0, 0, 0x80, 0x3F})}));
        Add(persistent, "ACHR", Cat({SubU32("NAME", 0x0100AAAA), Sub("DATA", Noise(24, 64))}));
        Add(temporary, "LAND",
            Cat({Sub("DATA", Bytes(4, 0)), Sub("VNML", Noise(3267, 6)), Sub("VHGT", Noise(1096, 4)),
                 Sub("VCLR", Noise(3267, 3)), Sub("BTXT", Bytes(8, 0))}),
            true);
        Add(temporary, "NAVM", Cat({Sub("NVNM", Noise(5200, 40))}), true);
        return CellOf(persistent, temporary);
    }

    // Real: placed references of a hundred-odd bytes, and small compressed records (a few
    // hundred bytes of low-entropy data) for one record in five.
    Bytes RealCell()
    {
        Bytes temporary, persistent;
        for (int i = 0; i < 6; ++i)
            Add(temporary, "REFR", Cat({SubU32("NAME", 0x0100FFFF), Sub("XLKR", Noise(8, 256)),
                                        Sub("XNDP", Noise(8, 256)), Sub("XSCL", Bytes{0, 0, 0x80, 0x3F}),
                                        Sub("DATA", Noise(24, 256))}));
        Add(persistent, "ACHR", Cat({SubU32("NAME", 0x0100AAAA), Sub("DATA", Noise(24, 256))}));
        Add(temporary, "PGRE", Cat({SubU32("NAME", 0x0100BBBB), Sub("XESP", Noise(8, 256)),
                                     Sub("DATA", Noise(24, 256)), Sub("XSCL", Bytes{0, 0, 0x80, 0x3F})}),
            true);
        Add(temporary, "NAVM", Cat({Sub("NVNM", Noise(220, 7))}), true);
        return CellOf(persistent, temporary);
    }

    Bytes Items(std::string_view type, int count)
    {
        Bytes body;
        for (int i = 0; i < count; ++i) {
            Bytes data = Cat({SubZ("EDID", std::string(type) + std::to_string(i)), Sub("OBND", Bytes(12, 0)),
                              SubZ("FULL", "Generated item name"), SubZ("MODL", "meshes\\generated\\item.nif"),
                              Sub("MODT", Noise(36, 200)), Sub("KSIZ", Bytes{2, 0, 0, 0}), Sub("KWDA", Noise(8, 200)),
                              Sub("DATA", Noise(10, 100)), Sub("DNAM", Noise(100, 30))});
            Add(body, type, data, i % 5 == 0);
        }
        return TopGroup(l, type, body);
    }

    // Streams the plug-in to the file so that generating it costs no memory; returns its size.
    std::size_t Build(bool real, std::size_t targetBytes, std::ofstream& file)
    {
        auto put = [&](const Bytes& b) { file.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size())); };
        const int items = int(std::max<std::size_t>(targetBytes >> 14, 100));  // 20,000 per 300 MiB
        Bytes head = Cat({HeaderRecord(l, {0x1, 0.94f, "Bench", "Generated", {"Skyrim.esm"}, {}}),
                          Items("ARMO", items), Items("WEAP", items), Items("NPC_", items * 3 / 2)});
        put(head);
        std::size_t written = head.size();
        Bytes cellHeader = TopGroup(l, "CELL", {});
        const std::size_t sizeAt = written + 4;
        put(cellHeader);
        written += cellHeader.size();
        std::size_t cells = cellHeader.size();
        while (written < targetBytes) {
            Bytes sub;
            for (int i = 0; i < 32; ++i) {
                Bytes c = real ? RealCell() : HeavyCell();
                sub.insert(sub.end(), c.begin(), c.end());
            }
            Bytes block = Group(l, 0, 2, Group(l, 0, 3, sub));
            put(block);
            written += block.size();
            cells += block.size();
        }
        file.seekp(std::streamoff(sizeAt));
        put(U32Bytes(std::uint32_t(cells)));
        return written;
    }

    // Only item groups of the given types and record counts (no cells), streamed one group
    // at a time; returns the file's size.
    std::size_t BuildItems(const std::vector<std::pair<std::string, int>>& groups, std::ofstream& file)
    {
        auto put = [&](const Bytes& b) { file.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size())); };
        Bytes head = HeaderRecord(l, {0x1, 0.94f, "Bench", "Generated", {"Skyrim.esm"}, {}});
        put(head);
        std::size_t written = head.size();
        for (const auto& [type, count] : groups) {
            Bytes group = Items(type, count);
            put(group);
            written += group.size();
        }
        return written;
    }
};

} // namespace plugin_writer
