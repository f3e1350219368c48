// Seeds of the Ogg fuzzer: short tones encoded by oggenc (mono and stereo, two rates), so the
// fuzzer starts from streams every part of the decoder reads.
#include "WavFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Two summed sines with a peak of at most 12000 stay inside 16 bits. Each frame writes the same
// little-endian sample once per channel.
std::vector<std::uint8_t> Tone(std::uint16_t channels, std::uint32_t rate, std::uint32_t frames)
{
    std::vector<std::uint8_t> samples;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto v = std::int16_t(std::lround(9000 * std::sin(0.07 * i) + 3000 * std::sin(0.31 * i)));
        for (std::uint16_t c = 0; c < channels; ++c) {
            samples.push_back(std::uint8_t(v));
            // Casting to unsigned before the shift gives the high byte of a negative sample.
            samples.push_back(std::uint8_t(std::uint16_t(v) >> 8));
        }
    }
    return MakePcmWav(channels, rate, 16, samples);
}

} // namespace

int main(int argc, char** argv)
{
    // The output directory is the one argument.
    if (argc < 2)
        return 1;
    const std::string dir = argv[1];
    // Without oggenc the program writes no seeds and exits 0, so a missing encoder does not fail
    // the build.
    if (std::system("command -v oggenc >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "oggenc is missing (scripts/setup.sh installs vorbis-tools): no seeds\n");
        return 0;
    }
    struct Seed {
        const char* name;
        std::uint16_t channels;
        std::uint32_t rate;
        std::uint32_t frames;
        const char* quality;
    };
    const Seed seeds[] = {
        {"mono8k", 1, 8000, 2000, "-1"},
        {"stereo22k", 2, 22050, 6000, "3"},
        {"stereo44k", 2, 44100, 12000, "8"},
    };
    for (const Seed& s : seeds) {
        const std::string wav = dir + "/" + s.name + ".wav";
        const std::string ogg = dir + "/" + s.name + ".ogg";
        const std::vector<std::uint8_t> bytes = Tone(s.channels, s.rate, s.frames);
        if (FILE* f = std::fopen(wav.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        // The paths are single-quoted for the shell. The quality string goes to -q, and -Q keeps
        // oggenc quiet.
        const std::string command = "oggenc -Q -q " + std::string(s.quality) + " -o '" + ogg + "' '" + wav + "'";
        const int made = std::system(command.c_str());
        // The temporary WAV is deleted whether or not encoding worked, and any failed encode ends
        // the run with 1.
        std::remove(wav.c_str());
        if (made != 0)
            return 1;
    }
    return 0;
}
