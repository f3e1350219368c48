// Scan benchmark: writes a large plug-in with a realistic record mix (about a fifth of the
// records zlib-compressed), then measures in one run
//   (a) the full walk of every record and subrecord, inflating compressed ones, and
//   (b) the limit: touching the same bytes in memory plus inflating the same blocks,
// and the peak memory of the scan against the file's size.
//
//   plugin_bench [megabytes=300] [folder=temp]
#include "gamedata/archive/PackedBlock.h"
#include "gamedata/plugin/PluginBytes.h"
#include "gamedata/plugin/PluginReader.h"
#include "gamedata/testing/PluginWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#ifndef _WIN32
#include <sys/resource.h>
#endif

using namespace plugin_writer;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double PeakMiB()
{
#ifndef _WIN32
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
#else
    return 0;
#endif
}

struct Generator {
    Layout l{};
    std::mt19937 rng{12345};
    Bytes out;
    std::uint32_t nextId = 0x01000800;
    std::size_t records = 0;
    std::size_t compressed = 0;

    Bytes Noise(std::size_t n, int spread)
    {
        // Small deltas, as in terrain and navigation data: compresses about 2-4:1.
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
        compressed += pack ? 1 : 0;
    }

    Bytes Reference(std::uint32_t base)
    {
        return Cat({SubU32("NAME", base), Sub("DATA", Noise(24, 64)), Sub("XSCL", Bytes{0, 0, 0x80, 0x3F})});
    }

    Bytes Cell()
    {
        Bytes temporary, persistent;
        for (int i = 0; i < 7; ++i)
            Add(temporary, "REFR", Reference(0x0100FFFF));
        Add(persistent, "ACHR", Reference(0x0100AAAA));
        Add(temporary, "LAND",
            Cat({Sub("DATA", Bytes(4, 0)), Sub("VNML", Noise(3267, 6)), Sub("VHGT", Noise(1096, 4)),
                 Sub("VCLR", Noise(3267, 3)), Sub("BTXT", Bytes(8, 0))}),
            true);
        Add(temporary, "NAVM", Cat({Sub("NVNM", Noise(5200, 40))}), true);
        Bytes cell;
        std::uint32_t id = nextId;
        Add(cell, "CELL", Cat({SubZ("EDID", "Cell" + std::to_string(id)), Sub("DATA", Bytes{1, 0}),
                               Sub("XCLC", Bytes(12, 0)), SubU32("LTMP", 0)}));
        return Cat({cell, Group(l, id, 6, Cat({Group(l, id, 8, persistent), Group(l, id, 9, temporary)}))});
    }

    void Items(std::string_view type, int count)
    {
        Bytes body;
        for (int i = 0; i < count; ++i) {
            Bytes data = Cat({SubZ("EDID", std::string(type) + std::to_string(i)), Sub("OBND", Bytes(12, 0)),
                              SubZ("FULL", "Generated item name"), SubZ("MODL", "meshes\\generated\\item.nif"),
                              Sub("MODT", Noise(36, 200)), Sub("KSIZ", Bytes{2, 0, 0, 0}), Sub("KWDA", Noise(8, 200)),
                              Sub("DATA", Noise(10, 100)), Sub("DNAM", Noise(100, 30))});
            Add(body, type, data, i % 5 == 0);
        }
        Bytes g = TopGroup(l, type, body);
        out.insert(out.end(), g.begin(), g.end());
    }

    // Streams the plug-in to the file so that generating it does not count in the scan's
    // peak memory; returns the file's size.
    std::size_t Build(std::size_t targetBytes, std::ofstream& file)
    {
        auto put = [&](const Bytes& b) { file.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size())); };
        out = HeaderRecord(l, {0x1, 0.94f, "Bench", "Generated", {"Skyrim.esm"}, {}});
        Items("ARMO", 20000);
        Items("WEAP", 20000);
        Items("NPC_", 30000);
        put(out);
        std::size_t written = out.size();
        Bytes cellHeader = TopGroup(l, "CELL", {});
        const std::size_t sizeAt = written + 4;
        put(cellHeader);
        written += cellHeader.size();
        std::size_t cells = cellHeader.size();
        while (written < targetBytes) {
            Bytes sub;
            for (int i = 0; i < 32; ++i) {
                Bytes c = Cell();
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
};

// (b): every byte read once, every compressed record inflated once, with the record
// positions known in advance (no parsing at all).
double Limit(std::span<const std::uint8_t> file, const std::vector<std::pair<std::size_t, std::size_t>>& packed,
             std::uint64_t& checksum)
{
    auto t = Clock::now();
    std::uint64_t sum = 0;
    const std::size_t words = file.size() / 8;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t w;
        std::memcpy(&w, file.data() + i * 8, 8);
        sum += w;
    }
    for (auto [at, size] : packed) {
        auto data = file.subspan(at, size);
        std::uint32_t stated = LoadU32(data.data());
        InflateResult r = InflateExact(data.subspan(4), stated);
        sum += r.bytes.size();
    }
    checksum = sum;
    return Seconds(t);
}

// Offsets and sizes of the compressed record data, found by following the structure.
void FindPacked(std::span<const std::uint8_t> f, std::size_t at, std::size_t end, std::uint32_t header,
                std::vector<std::pair<std::size_t, std::size_t>>& out)
{
    while (at + header <= end) {
        std::uint32_t size = LoadU32(f.data() + at + 4);
        if (std::memcmp(f.data() + at, "GRUP", 4) == 0) {
            FindPacked(f, at + header, at + size, header, out);
            at += size;
            continue;
        }
        if (LoadU32(f.data() + at + 8) & 0x40000)
            out.emplace_back(at + header, size);
        at += header + size;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t mib = argc > 1 ? std::size_t(std::atoi(argv[1])) : 300;
    std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    std::filesystem::path file = folder / "orv_plugin_bench.esm";

    auto t = Clock::now();
    Generator gen;
    std::size_t fileBytes = 0;
    {
        std::ofstream o(file, std::ios::binary);
        fileBytes = gen.Build(mib << 20, o);
    }
    const double fileMiB = double(fileBytes) / (1 << 20);
    std::printf("generated %.1f MiB, %zu records, %zu compressed (%.0f%%) in %.1f s\n", fileMiB, gen.records,
                gen.compressed, 100.0 * double(gen.compressed) / double(gen.records), Seconds(t));
    gen.out = Bytes();
    gen.out.shrink_to_fit();
    const double baseMiB = PeakMiB();

    PluginReaderHost host;
    PluginReader reader(&host);
    std::string path = file.string();
    t = Clock::now();
    std::int64_t size = reader.Open(path);
    const double openSeconds = Seconds(t);
    if (size <= 0) {
        std::printf("open failed\n");
        return 1;
    }

    PluginCache cache;
    std::vector<std::string> unused;
    t = Clock::now();
    reader.FindRecords("*", unused, false, cache, true);
    const double walk = Seconds(t);
    std::size_t records = 0, subrecords = 0;
    for (std::int32_t i = 1; i <= cache.GroupCount(); ++i)
        for (std::int32_t j = 1; j <= cache.GroupRecordCount(i); ++j) {
            ++records;
            subrecords += std::size_t(cache.Group(i).At(j).SubrecordCount());
        }
    const double scanPeakMiB = PeakMiB();

    std::vector<std::pair<std::size_t, std::size_t>> packed;
    FindPacked(reader.Bytes(), std::size_t(24 + reader.Header().dataSize), reader.Bytes().size(), 24, packed);
    std::uint64_t checksum = 0;
    const double limit = Limit(reader.Bytes(), packed, checksum);

    std::printf("open (read whole file): %.3f s\n", openSeconds);
    std::printf("(a) walk + inflate: %.3f s, %zu records, %zu subrecords\n", walk, records, subrecords);
    std::printf("(b) read + inflate limit: %.3f s (%zu blocks, checksum %llx)\n", limit, packed.size(),
                static_cast<unsigned long long>(checksum));
    std::printf("(a) speed relative to (b): %.2f (target 0.80 or more)\n", limit / walk);
    std::printf("peak memory: %.0f MiB before open, %.0f MiB after the scan; file %.0f MiB\n", baseMiB, scanPeakMiB,
                fileMiB);
    std::filesystem::remove(file);
    return 0;
}
