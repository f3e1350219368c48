// Music start benchmark (a program, not a test): the wait between choosing a music file and
// hearing it (PlayMusicFile until the player plays) against the bare decode of the same bytes
// in the same run (vorbisfile from memory for Ogg, the ACM conversion for MP3), five rounds
// in turns, min and median, with the load average; target 1.2x. Beside them the file read and
// converted as PlayMusicFile does before the player gets it, so what is left is the player's.
// The first round is printed alone too: only there are the player's pages new, as for a
// user's first play; later rounds may reuse what the earlier ones freed.
// Arguments: an Ogg and an MP3 file. Exit 0 when both were measured, 1 when one did not play.
#include "orvane/assets/MusicControls.h"
#include "orvane/assets/music/AudioConverter.h"

#include "core/files/FileIo.h"
#include "core/testing/LoadAverage.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvane_music_bench <file.ogg> <file.mp3>\n");
        return 2;
    }
    if (waveOutGetNumDevs() == 0) {
        std::fprintf(stderr, "no waveOut device\n");
        return 2;
    }
    bool played = true;
    for (int a = 1; a <= 2; ++a) {
        const WideText path = WideText::FromWide(argv[a], true);
        const WideText ext = WideLower(WideExtension(path));
        const std::vector<std::uint8_t> bytes = ReadFileBytesWide(path);
        std::size_t pcm = 0;
        bool playing = true;
        std::vector<double> bare, converted, start, close;
        for (int round = 0; round < kRounds; ++round) {
            bare.push_back(Seconds([&] {
                auto wav = DecodeMusicToPcmWav(bytes);
                pcm = wav.Ok() ? wav.wav.size() : 0;
            }));
            converted.push_back(Seconds([&] {
                std::vector<std::uint8_t> wav;
                (void)ConvertToPcmWav(path, *gAudioConverters[0], wav);
            }));
            start.push_back(Seconds([&] {
                playing = playing && PlayMusicFile(path, ext) && gMusicPlayer.State() == MusicPlayer::kPlaying;
            }));
            close.push_back(Seconds([] { gMusicPlayer.Close(); }));
        }
        played = played && playing && pcm > 0;
        std::printf("%ls: %.1f MB PCM; bare decode %.3f / %.3f s, read and converted as the player gets it %.3f / "
                    "%.3f s, choice to playing %.3f / %.3f s (min / median): %.2fx / %.2fx (target 1.2x)%s; stopping it "
                    "after (not counted) %.3f / %.3f s; first round alone %.3f s bare, %.3f s to playing (%.2fx); %s\n",
                    argv[a], pcm / 1e6, Min(bare), Median(bare), Min(converted), Median(converted), Min(start),
                    Median(start), Min(start) / Min(bare), Median(start) / Median(bare),
                    playing ? "" : " (did not play)", Min(close), Median(close), bare[0], start[0], start[0] / bare[0],
                    bench_support::LoadAverageText().c_str());
    }
    return played ? 0 : 1;
}
