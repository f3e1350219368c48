// Archive reader benchmark (not a test): run from a host Release build.
//   (a) open and index archives of 100,000 entries, against a minimal reader of the same
//       design in the same run (records and names kept, names in one block, a folder index
//       for BSA and a flat name hash for BA2), with a plain read of the directory for scale;
//   (b) extract every entry of a 1 GB zlib-packed BSA (read from the file, inflated with
//       libdeflate), against inflating the same blocks from memory with zlib on one core.
// Usage: archive_benchmark <scratch folder, e.g. /tmp/orv-bench> [a|b]
#include "gamedata/archive/Ba2Reader.h"
#include "gamedata/archive/BsaReader.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <zlib.h>

#include "gamedata/archive/ArchiveText.h"
#include "core/testing/LoadAverage.h"

#include <algorithm>
#include <ctime>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>

namespace {

// CPU time of this thread (user and system, reads from the page cache included): the build
// machine is shared, and wall time there measures the other jobs as much as this one.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Seconds(const std::function<void()>& work)
{
    const double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

double Best(int runs, const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, Seconds(work));
    return best;
}

void Save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

WideText Wide(const std::filesystem::path& p) { return WideText(p.u16string()); }

// Reads [0, end) of the file the way the reader gets its bytes (one positioned read).
void ReadPrefix(const std::filesystem::path& path, std::uint64_t end)
{
    auto source = OpenArchiveFile(Wide(path));
    std::vector<std::uint8_t> bytes;
    if (!source || !source->ReadRange(0, end, bytes))
        std::abort();
}


// Min and median of alternating rounds of two pieces of work.
struct Rounds {
    double oursMin, oursMedian, limitMin, limitMedian;
};
Rounds Alternate(int rounds, const std::function<void()>& ours, const std::function<void()>& limit)
{
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i) {
        b.push_back(Seconds(limit));
        a.push_back(Seconds(ours));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a.front(), a[a.size() / 2], b.front(), b[b.size() / 2]};
}

// The least a BSA reader of this design keeps: the directory read once, every folder and
// file record, the names in one block with offsets, and lower-case folder paths indexed.
struct MinimalBsa {
    struct Folder {
        std::uint64_t hash;
        std::uint32_t count, offset, name, nameLength;
    };
    struct File {
        std::uint64_t hash;
        std::uint32_t size, offset, name, nameLength;
    };
    std::vector<Folder> folders;
    std::vector<File> files;
    std::string names;
    std::unordered_map<std::string, std::uint32_t> folderIndex;

    void Open(const std::filesystem::path& path, std::uint64_t directoryEnd)
    {
        auto source = OpenArchiveFile(Wide(path));
        std::vector<std::uint8_t> bytes;
        if (!source || !source->ReadRange(0, directoryEnd, bytes))
            std::abort();
        const std::uint8_t* p = bytes.data();
        const std::uint8_t* end = p + bytes.size();
        const std::uint32_t folderCount = LoadU32(p + 16), fileCount = LoadU32(p + 20);
        folders.reserve(folderCount);
        files.reserve(fileCount);
        names.reserve(LoadU32(p + 24) + LoadU32(p + 28));
        p += 36;
        for (std::uint32_t i = 0; i < folderCount; ++i, p += 16)
            folders.push_back({LoadU64(p), LoadU32(p + 8), LoadU32(p + 12), 0, 0});
        for (Folder& folder : folders) {
            const std::uint8_t length = *p++;
            folder.name = std::uint32_t(names.size());
            folder.nameLength = length ? length - 1u : 0u;
            names.append(reinterpret_cast<const char*>(p), folder.nameLength);
            p += length;
            for (std::uint32_t k = 0; k < folder.count; ++k, p += 16)
                files.push_back({LoadU64(p), LoadU32(p + 8), LoadU32(p + 12), 0, 0});
        }
        for (File& file : files) {
            const auto* zero = static_cast<const std::uint8_t*>(std::memchr(p, 0, std::size_t(end - p)));
            file.name = std::uint32_t(names.size());
            file.nameLength = std::uint32_t(zero - p);
            names.append(reinterpret_cast<const char*>(p), file.nameLength);
            p = zero + 1;
        }
        folderIndex.reserve(folders.size());
        for (std::uint32_t f = 0; f < folders.size(); ++f)
            folderIndex.emplace(LowerArchiveText(std::string_view(names).substr(folders[f].name, folders[f].nameLength)),
                                f + 1);
    }
};

// The same for a general BA2: record heads, chunk records, names in one block and a flat
// open-addressing hash of the lower-case names.
struct MinimalBa2 {
    struct Chunk {
        std::uint64_t offset;
        std::uint32_t packed, unpacked;
    };
    std::vector<std::uint8_t> heads;
    std::vector<Chunk> chunks;
    std::vector<std::uint32_t> firstChunk;
    std::string names;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> index;

    void Open(const std::filesystem::path& path)
    {
        auto source = OpenArchiveFile(Wide(path));
        std::uint8_t header[24];
        if (!source || !source->ReadAt(0, header))
            std::abort();
        const std::uint32_t count = LoadU32(header + 12);
        const std::uint64_t table = LoadU64(header + 16);
        std::vector<std::uint8_t> records, tableBytes;
        if (!source->ReadRange(24, table - 24, records) || !source->ReadRange(table, source->Size() - table, tableBytes))
            std::abort();
        heads.resize(std::size_t(count) * 16);
        firstChunk.reserve(count);
        chunks.reserve(count);
        const std::uint8_t* p = records.data();
        for (std::uint32_t i = 0; i < count; ++i) {
            std::memcpy(heads.data() + std::size_t(i) * 16, p, 16);
            const std::uint8_t chunkCount = p[13];
            p += 16;
            firstChunk.push_back(std::uint32_t(chunks.size()));
            for (std::uint8_t k = 0; k < chunkCount; ++k, p += 20)
                chunks.push_back({LoadU64(p), LoadU32(p + 8), LoadU32(p + 12)});
        }
        names.reserve(tableBytes.size());
        spans.reserve(count);
        p = tableBytes.data();
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint16_t length = LoadU16(p);
            spans.emplace_back(std::uint32_t(names.size()), length);
            names.append(reinterpret_cast<const char*>(p + 2), length);
            p += 2 + length;
        }
        std::size_t slots = 16;
        while (slots < std::size_t(count) * 2)
            slots *= 2;
        index.assign(slots, {0, 0});
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t hash = LowerArchiveTextHash(std::string_view(names).substr(spans[i].first, spans[i].second));
            std::size_t at = hash & (slots - 1);
            while (index[at].second != 0)
                at = (at + 1) & (slots - 1);
            index[at] = {std::uint32_t(hash >> 32), i + 1};
        }
    }
};

void OpenAndIndex(const std::filesystem::path& dir)
{
    constexpr int kEntries = 100000;
    std::vector<BsaFixtureEntry> bsaEntries;
    std::vector<Ba2GeneralEntry> ba2Entries;
    for (int i = 0; i < kEntries; ++i) {
        const std::string folder = "meshes\\set" + std::to_string(i / 100) + "\\parts";
        const std::string name = "Item_" + std::to_string(i) + ".nif";
        std::vector<std::uint8_t> data(64, std::uint8_t(i));
        bsaEntries.push_back({folder, name, data, false});
        ba2Entries.push_back({folder + "\\" + name, data, false});
    }
    const auto bsa = WriteBsa(bsaEntries, {104, 0x3});
    const auto ba2 = WriteBa2General(ba2Entries);
    Save(dir / "index.bsa", bsa.bytes);
    Save(dir / "index.ba2", ba2.bytes);

    // BSA directory: up to the first entry's data; BA2: its records, then its name table.
    const std::uint64_t bsaDirectory = LoadU32(bsa.bytes.data() + bsa.fileRecordOffsets[0] + 12);
    const std::uint64_t ba2Records = LoadU64(ba2.bytes.data() + ba2.chunkRecordOffsets[0]);
    const std::uint64_t ba2Names = ba2.bytes.size() - LoadU64(ba2.bytes.data() + 16);

    const std::string loadBefore = bench_support::LoadAverageText();
    const double bsaRead = Best(7, [&] { ReadPrefix(dir / "index.bsa", bsaDirectory); });
    const Rounds bsaRounds = Alternate(
        15,
        [&] {
            BsaReader reader;
            if (!reader.Open(Wide(dir / "index.bsa")).Ok() || reader.FileRecords().size() != kEntries)
                std::abort();
        },
        [&] {
            MinimalBsa reader;
            reader.Open(dir / "index.bsa", bsaDirectory);
            if (reader.files.size() != kEntries)
                std::abort();
        });
    const double ba2Read = Best(7, [&] {
        ReadPrefix(dir / "index.ba2", ba2Records);
        auto source = OpenArchiveFile(Wide(dir / "index.ba2"));
        std::vector<std::uint8_t> names;
        if (!source->ReadRange(source->Size() - ba2Names, ba2Names, names))
            std::abort();
    });
    const Rounds ba2Rounds = Alternate(
        15,
        [&] {
            Ba2Reader reader;
            if (!reader.Open(Wide(dir / "index.ba2")).Ok() || reader.FileCount() != kEntries)
                std::abort();
        },
        [&] {
            MinimalBa2 reader;
            reader.Open(dir / "index.ba2");
            if (reader.spans.size() != kEntries)
                std::abort();
        });
    const std::string loadAfter = bench_support::LoadAverageText();
    std::printf("(a) open and index, %d entries (15 rounds each, alternating; min / median; thread CPU time)\n",
                kEntries);
    std::printf("    %s at the start, %s at the end\n", loadBefore.c_str(), loadAfter.c_str());
    const auto show = [](const char* kind, double megabytes, double read, const Rounds& r) {
        std::printf("    %s: directory %.1f MB (one read: %.2f ms); minimal reader of the same design %.2f / %.2f ms; "
                    "ours %.2f / %.2f ms; ratio %.2f / %.2f (target 1.5)\n",
                    kind, megabytes, read * 1e3, r.limitMin * 1e3, r.limitMedian * 1e3, r.oursMin * 1e3,
                    r.oursMedian * 1e3, r.oursMin / r.limitMin, r.oursMedian / r.limitMedian);
    };
    show("BSA", bsaDirectory / 1e6, bsaRead, bsaRounds);
    show("BA2", (ba2Records + ba2Names) / 1e6, ba2Read, ba2Rounds);
}

// Text of words from a small vocabulary: packs about 3:1, like game data files.
std::vector<std::uint8_t> EntryText(std::mt19937& rng, std::size_t size)
{
    static const char* kWords[] = {"mesh ", "texture ", "normal ", "bone ", "vertex ", "alpha ", "skin ", "node ",
                                   "shader ", "0.125 ", "-3.5 ", "42 ", "\r\n", "iron ", "steel ", "glass "};
    std::vector<std::uint8_t> out;
    out.reserve(size + 16);
    while (out.size() < size) {
        const char* w = kWords[rng() % std::size(kWords)];
        out.insert(out.end(), w, w + std::strlen(w));
        if (rng() % 7 == 0)
            out.push_back(std::uint8_t('a' + rng() % 26));
    }
    out.resize(size);
    return out;
}

// A v104 BSA packed by default, written entry by entry so the data never sits in memory
// whole: the directory first with empty sizes, the data, then the sizes and offsets.
std::uint64_t WritePackedBsa(const std::filesystem::path& path, int entries, std::size_t entrySize)
{
    std::vector<BsaFixtureEntry> layout;
    for (int i = 0; i < entries; ++i)
        layout.push_back({"data\\set" + std::to_string(i / 100), "e" + std::to_string(i) + ".bin", {}, false});
    auto fixture = WriteBsa(layout, {104, 0x7});  // empty entries: the directory, then 12 bytes each
    const std::uint64_t directoryEnd = LoadU32(fixture.bytes.data() + fixture.fileRecordOffsets[0] + 12);
    fixture.bytes.resize(directoryEnd);
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    std::fwrite(fixture.bytes.data(), 1, fixture.bytes.size(), f);
    std::mt19937 rng(7);
    std::uint64_t at = directoryEnd;
    for (int i = 0; i < entries; ++i) {
        const auto plain = EntryText(rng, entrySize);
        const auto z = DeflateBytes(plain, 1);
        std::vector<std::uint8_t> stored(4);
        StoreU32(stored, 0, std::uint32_t(plain.size()));
        stored.insert(stored.end(), z.begin(), z.end());
        std::fwrite(stored.data(), 1, stored.size(), f);
        StoreU32(fixture.bytes, fixture.fileRecordOffsets[std::size_t(i)] + 8, std::uint32_t(stored.size()));
        StoreU32(fixture.bytes, fixture.fileRecordOffsets[std::size_t(i)] + 12, std::uint32_t(at));
        at += stored.size();
    }
    std::fseek(f, 0, SEEK_SET);
    std::fwrite(fixture.bytes.data(), 1, fixture.bytes.size(), f);
    std::fclose(f);
    return at;
}

void ExtractAll(const std::filesystem::path& dir)
{
    constexpr int kEntries = 100000;
    const auto path = dir / "packed.bsa";
    std::uint64_t size = 0;
    if (std::filesystem::exists(path))
        size = std::filesystem::file_size(path);
    else
        size = WritePackedBsa(path, kEntries, 38000);

    BsaReader reader;
    if (!reader.Open(Wide(path)).Ok())
        std::abort();
    // The limit: the same zlib blocks, already in memory, inflated into one reused buffer.
    std::vector<std::vector<std::uint8_t>> blocks;
    blocks.reserve(kEntries);
    for (std::int32_t n = 1; n <= kEntries; ++n)
        blocks.push_back(reader.ReadStored(n).bytes);
    std::uint64_t unpacked = 0;
    std::vector<std::uint8_t> out;
    const double limit = Best(3, [&] {
        unpacked = 0;
        for (const auto& b : blocks) {
            uLongf n = LoadU32(b.data());
            out.resize(n);
            if (uncompress(out.data(), &n, b.data() + 4, uLong(b.size() - 4)) != Z_OK)
                std::abort();
            unpacked += n;
        }
    });
    blocks = {};
    const double ours = Best(3, [&] {
        for (std::int32_t n = 1; n <= kEntries; ++n)
            if (!reader.Extract(n).Ok())
                std::abort();
    });
    std::printf("(b) extract all, %d entries, archive %.2f GB, unpacked %.2f GB (best of 3)\n", kEntries, size / 1e9,
                unpacked / 1e9);
    std::printf("    zlib inflate from memory %.2f s (%.0f MB/s); BsaReader::Extract (libdeflate) %.2f s (%.0f MB/s); "
                "%.2fx zlib's speed\n",
                limit, unpacked / limit / 1e6, ours, unpacked / ours / 1e6, limit / ours);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: archive_benchmark <scratch folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::string only = argc > 2 ? argv[2] : "";
    std::filesystem::create_directories(dir);
    if (only.empty() || only == "a")
        OpenAndIndex(dir);
    if (only.empty() || only == "b")
        ExtractAll(dir);
    return 0;
}
