// Shared helpers of the project's tests.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A scratch folder that removes itself.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    // The folder (or a file in it) as a WideText path.
    WideText WPath(std::string_view relative = {}) const;
    // Writes bytes to a file below the folder, creating sub-folders; returns its path.
    std::filesystem::path Write(std::string_view relative, std::span<const std::uint8_t> bytes) const;
    std::filesystem::path Write(std::string_view relative, std::string_view text) const;

private:
    std::filesystem::path path_;
};

// The real game data folder (../shared/realdata beside the repository), or an empty path
// when it is absent; tests that need it call GTEST_SKIP() then.
std::filesystem::path RealDataDir();

// A path of the build machine as the program under test sees it (under wine: Z:\...).
std::filesystem::path HostPath(std::string_view hostPath);

// A music file made at build time from a 3-second 44.1 kHz stereo 16-bit tone ("tone.wav") by
// sox, lame and oggenc: "tone.wav", "tone-ima.wav", "tone.mp3", "tone-mono22.mp3", "tone.ogg".
// Empty when those programs were missing at configure time.
std::filesystem::path MusicFixture(std::string_view name);

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);

// Sets the program code page (and the Unicode UI flag) for one scope and puts both back.
class ProgramCodePageScope {
public:
    explicit ProgramCodePageScope(std::uint32_t codePage);
    ~ProgramCodePageScope();
    ProgramCodePageScope(const ProgramCodePageScope&) = delete;
    ProgramCodePageScope& operator=(const ProgramCodePageScope&) = delete;

private:
    std::uint32_t saved_;
    bool savedUnicode_;
};
std::vector<std::uint8_t> Bytes(std::string_view text);

} // namespace testing_support

// Skips the current test when the real data folder (or a file in it) is absent.
#define ORV_REQUIRE_REALDATA(relative)                                                        \
    do {                                                                                       \
        if (::testing_support::RealDataDir().empty() ||                                        \
            !std::filesystem::exists(::testing_support::RealDataDir() / (relative)))           \
            GTEST_SKIP() << "real data absent: " << (relative);                                \
    } while (0)
