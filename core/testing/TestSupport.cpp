/*
 * Implements the shared test helpers: self-removing scratch folders, build-machine paths as the
 * program under test sees them, fixture locations from build-time macros, whole-file reads, and a
 * scope that swaps the global program code page and the Unicode UI flag.
 */
#include "TestSupport.h"

#include "core/files/FileIo.h"
#include "core/text/CodePage.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace testing_support {

TempDir::TempDir()
{
    // The steady-clock tick plus a process-wide counter keeps the names of TempDirs made in one
    // process distinct; create_directories throws if the folder cannot be made.
    static std::atomic<int> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("orvtest-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form keeps a file still held open from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

WideText TempDir::WPath(std::string_view relative) const
{
    // The relative path is taken as UTF-8 through u8string, so non-ASCII names reach the file
    // system intact; an empty one gives the folder itself.
    auto p = relative.empty() ? path_ : path_ / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
    return FromFsPath(p.make_preferred());
}

std::filesystem::path TempDir::Write(std::string_view relative, std::span<const std::uint8_t> bytes) const
{
    auto p = path_ / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
    p.make_preferred();
    std::filesystem::create_directories(p.parent_path());
    // trunc overwrites an existing file; write failures are not reported.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view text) const
{
    return Write(relative, Bytes(text));
}

std::filesystem::path HostPath(std::string_view hostPath)
{
    std::string dir(hostPath);
#ifdef _WIN32
    // Under wine the Linux root is drive Z:.
    if (!dir.empty() && dir[0] == '/')
        dir = "Z:" + dir;
#endif
    return std::filesystem::path(dir).make_preferred();
}

std::filesystem::path MusicFixture(std::string_view name)
{
#ifdef ORV_MUSIC_FIXTURES
    return HostPath(std::string(ORV_MUSIC_FIXTURES) + "/" + std::string(name));
#else
    (void)name;
    return {};
#endif
}

std::filesystem::path RealDataDir()
{
    // The ORV_REALDATA environment variable overrides the built-in folder; an empty setting or a
    // path that is not a folder gives an empty path.
    std::string dir = ORV_REALDATA_DIR;
    if (const char* env = std::getenv("ORV_REALDATA"))
        dir = env;
    std::filesystem::path p = HostPath(dir);
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(p, ec))
        return {};
    return std::filesystem::weakly_canonical(p, ec);
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

ProgramCodePageScope::ProgramCodePageScope(std::uint32_t codePage)
    : saved_(gProgramCodePage), savedUnicode_(gUnicodeUi)
{
    gProgramCodePage = codePage;
    gUnicodeUi = true;
}

ProgramCodePageScope::~ProgramCodePageScope()
{
    gProgramCodePage = saved_;
    gUnicodeUi = savedUnicode_;
}

} // namespace testing_support
