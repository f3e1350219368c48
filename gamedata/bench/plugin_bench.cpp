// Scan benchmark: the full record walk of a plug-in (every group, record and subrecord,
// compressed records inflated) against its limit (the file mapped, every group and record
// header followed, every compressed record inflated with zlib), timed alternately over
// several rounds; and the peak memory of the scan against the file's size.
//
//   plugin_bench [megabytes...]   generated plug-ins of two shapes (default 300):
//                                 "real": many small records, a fifth compressed 2-4:1,
//                                 as the games' masters are;
//                                 "heavy": fewer, larger records of near-random bytes.
//   plugin_bench <file.esm|esp>   that plug-in
//   plugin_bench --write <real|heavy> <megabytes> <file>   writes a generated plug-in (to profile)
//
// Each walk and each limit runs in a child process of its own: a user opens a plug-in in a
// fresh program, and the walk's peak memory is its own.
#include "core/testing/LoadAverage.h"
#include "gamedata/plugin/PluginBytes.h"
#include "gamedata/plugin/PluginReader.h"
#include "gamedata/testing/PluginGenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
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

// The file's bytes without reading them into the heap.
class MappedFile {
public:
    explicit MappedFile(const std::string& path)
    {
#ifndef _WIN32
        int fd = ::open(path.c_str(), O_RDONLY);
        struct stat st{};
        if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                data_ = static_cast<const std::uint8_t*>(p);
                size_ = std::size_t(st.st_size);
            }
        }
        if (fd >= 0)
            ::close(fd);
#else
        std::ifstream in(path, std::ios::binary);
        copy_.assign(std::istreambuf_iterator<char>(in), {});
        data_ = copy_.data();
        size_ = copy_.size();
#endif
    }
    ~MappedFile()
    {
#ifndef _WIN32
        if (data_)
            munmap(const_cast<std::uint8_t*>(data_), size_);
#endif
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
#ifdef _WIN32
    std::vector<std::uint8_t> copy_;
#endif
};

struct LimitResult {
    std::size_t records = 0;
    std::size_t compressed = 0;
    std::uint64_t inflated = 0;
    std::uint64_t checksum = 0;
};

// The limit's walk: every group and record header followed by its size, every compressed
// record inflated with zlib into one reused buffer.
void FollowStructure(std::span<const std::uint8_t> f, std::size_t at, std::size_t end, std::size_t header,
                     std::vector<std::uint8_t>& buffer, LimitResult& out)
{
    while (at + header <= end) {
        const std::uint32_t size = LoadU32(f.data() + at + 4);
        if (std::memcmp(f.data() + at, "GRUP", 4) == 0) {
            if (size <= header)
                return;
            FollowStructure(f, at + header, std::min<std::size_t>(at + size, end), header, buffer, out);
            at += size;
            continue;
        }
        ++out.records;
        out.checksum += LoadU32(f.data() + at + 12);  // the FormID
        const std::size_t data = at + header;
        if ((LoadU32(f.data() + at + 8) & 0x40000) != 0 && size >= 4 && data + size <= end) {
            uLongf room = LoadU32(f.data() + data);
            if (buffer.size() < room)
                buffer.resize(room);
            if (uncompress(buffer.data(), &room, f.data() + data + 4, uLong(size - 4)) == Z_OK) {
                ++out.compressed;
                out.inflated += room;
                out.checksum += buffer[0];
            }
        }
        at = data + size;
    }
}

double Limit(const std::string& path, std::size_t header, LimitResult& out)
{
    auto t = Clock::now();
    MappedFile file(path);
    auto f = file.Bytes();
    std::vector<std::uint8_t> buffer;
    out = {};
    if (f.size() >= 8)
        FollowStructure(f, header + LoadU32(f.data() + 4), f.size(), header, buffer, out);
    return Seconds(t);
}

struct WalkResult {
    std::size_t records = 0;
    std::size_t subrecords = 0;
    double open = 0;
};

double Walk(const std::string& path, WalkResult& out)
{
    auto t = Clock::now();
    PluginReaderHost host;
    PluginReader reader(&host);
    std::string p = path;
    if (reader.Open(p) <= 0)
        return -1;
    out.open = Seconds(t);
    PluginCache cache;
    std::vector<std::string> unused;
    reader.FindRecords("*", unused, cache);
    const double seconds = Seconds(t);
    out.records = out.subrecords = 0;
    for (std::int32_t i = 1; i <= cache.GroupCount(); ++i)
        for (std::int32_t j = 1; j <= cache.GroupRecordCount(i); ++j) {
            ++out.records;
            out.subrecords += std::size_t(cache.Group(i).At(j).SubrecordCount());
        }
    return seconds;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::size_t HeaderSize(const std::string& path)
{
    std::uint8_t probe[24] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(probe), sizeof probe);
    return std::memcmp(probe + 20, "HEDR", 4) == 0 ? 20 : 24;
}

// One walk in this process, as a user's first open of the file: one line for the parent.
int WalkOnce(const std::string& path)
{
    WalkResult w;
    const double seconds = Walk(path, w);
    if (seconds < 0)
        return 1;
    std::printf("walk %.6f %.6f %zu %zu %.1f\n", seconds, w.open, w.records, w.subrecords, PeakMiB());
    return 0;
}

int LimitOnce(const std::string& path)
{
    LimitResult l;
    const double seconds = Limit(path, HeaderSize(path), l);
    std::printf("limit %.6f %zu %zu %llu\n", seconds, l.records, l.compressed, (unsigned long long)l.inflated);
    return 0;
}

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
#endif

// The child's one line of output; empty when it failed.
std::string RunChild(const char* self, const char* mode, const std::string& file)
{
    std::string command = std::string("\"") + self + "\" " + mode + " \"" + file + "\"";
#ifdef _WIN32
    command = "\"" + command + "\"";  // cmd /c drops the first and the last quote
#endif
    std::fflush(stdout);
    std::string line;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            line += buffer;
        if (pclose(p) != 0)
            line.clear();
    }
    return line;
}

// One file measured: walk and limit alternately, each round of each in a fresh process, as
// a user meets them (no memory freed by an earlier round to reuse); the walk's peak memory
// is its own process's.
int Measure(const char* self, const std::string& path, int rounds)
{
    const double fileMiB = double(std::filesystem::file_size(path)) / (1 << 20);
    std::vector<double> walks, limits, opens, peaks;
    WalkResult w;
    LimitResult l;
    for (int r = 0; r < rounds; ++r) {
        const std::string walk = RunChild(self, "--walk", path);
        double seconds = 0, open = 0, peak = 0;
        if (std::sscanf(walk.c_str(), "walk %lf %lf %zu %zu %lf", &seconds, &open, &w.records, &w.subrecords,
                        &peak) != 5) {
            std::printf("%s: not a plug-in this reader opens\n", path.c_str());
            return 1;
        }
        walks.push_back(seconds);
        opens.push_back(open);
        peaks.push_back(peak);
        const std::string limit = RunChild(self, "--limit", path);
        unsigned long long inflated = 0;
        if (std::sscanf(limit.c_str(), "limit %lf %zu %zu %llu", &seconds, &l.records, &l.compressed, &inflated) != 4)
            return 1;
        l.inflated = inflated;
        limits.push_back(seconds);
    }
    const double inflatedMiB = double(l.inflated) / (1 << 20);
    std::printf("  file %.1f MiB, %zu records (%zu compressed, %.1f MiB inflated), %zu subrecords\n", fileMiB,
                w.records, l.compressed, inflatedMiB, w.subrecords);
    std::printf("  walk (open + all records), each in a fresh process: min %.3f s, median %.3f s (open alone: "
                "median %.3f s)\n",
                *std::min_element(walks.begin(), walks.end()), Median(walks), Median(opens));
    std::printf("  limit (map + headers + zlib), each in a fresh process: min %.3f s, median %.3f s\n",
                *std::min_element(limits.begin(), limits.end()), Median(limits));
    std::printf("  walk / limit: %.2f by min, %.2f by median (target 1.5 or less), %s\n",
                *std::min_element(walks.begin(), walks.end()) / *std::min_element(limits.begin(), limits.end()),
                Median(walks) / Median(limits), bench_support::LoadAverageText().c_str());
    std::printf("  peak memory of the scan: %.0f MiB = %.2f x (file + inflated) (target 1.3 or less)\n", Median(peaks),
                Median(peaks) / (fileMiB + inflatedMiB));
    if (w.records != l.records)
        std::printf("  note: the walk listed %zu records, the structure holds %zu\n", w.records, l.records);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr int kRounds = 5;
    if (argc == 3 && std::string(argv[1]) == "--walk")
        return WalkOnce(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--limit")
        return LimitOnce(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "--write") {
        PluginGenerator gen;
        std::ofstream o(argv[4], std::ios::binary);
        gen.Build(std::string(argv[2]) == "real", std::size_t(std::atoi(argv[3])) << 20, o);
        return 0;
    }
    if (argc == 2 && std::filesystem::is_regular_file(argv[1])) {
        std::printf("%s\n", argv[1]);
        return Measure(argv[0], argv[1], kRounds);
    }
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::size_t(std::atoi(argv[i])));
    if (sizes.empty())
        sizes.push_back(300);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "orv_plugin_bench.esm";
    int failed = 0;
    for (bool real : {true, false})
        for (std::size_t mib : sizes) {
            auto t = Clock::now();
            PluginGenerator gen;
            {
                std::ofstream o(file, std::ios::binary);
                gen.Build(real, mib << 20, o);
            }
            std::printf("%s shape, %zu MiB: %zu records, %zu compressed (%.0f%%) generated in %.1f s\n",
                        real ? "real" : "heavy", mib, gen.records, gen.compressed,
                        100.0 * double(gen.compressed) / double(gen.records), Seconds(t));
            failed += Measure(argv[0], file.string(), kRounds) != 0;
        }
    std::filesystem::remove(file);
    return failed;
}
