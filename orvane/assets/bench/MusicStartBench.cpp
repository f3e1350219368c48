// Music start benchmark (a program, not a test): the wait between choosing a music file and
// hearing it (PlayMusicFile until the player plays) against the bare decode of the same bytes
// in the same run (vorbisfile from memory for Ogg, the ACM conversion for MP3). Best of 3.
// Arguments: an Ogg and an MP3 file. Exit 1 when either is over 1.2x its limit.
#include "orvane/assets/MusicControls.h"
#include "orvane/assets/music/AudioConverter.h"

#include "core/files/FileIo.h"

#include <windows.h>
#include <mmsystem.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double Seconds(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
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
    bool within = true;
    for (int a = 1; a <= 2; ++a) {
        const WideText path = WideText::FromWide(argv[a], true);
        const WideText ext = WideLower(WideExtension(path));
        const std::vector<std::uint8_t> bytes = ReadFileBytesWide(path);
        std::size_t pcm = 0;
        const double bare = Seconds([&] {
            auto wav = DecodeMusicToPcmWav(bytes);
            pcm = wav.Ok() ? wav.wav.size() : 0;
        });
        bool playing = true;
        const double start = Seconds([&] {
            playing = PlayMusicFile(path, ext) && gMusicPlayer.State() == MusicPlayer::kPlaying;
            gMusicPlayer.Close();
        });
        const double ratio = start / bare;
        within = within && playing && pcm > 0 && ratio <= 1.2;
        std::printf("%ls: %.1f MB PCM; bare decode %.3f s, choice to playing %.3f s: %.2fx%s\n", argv[a],
                    pcm / 1e6, bare, start, ratio, playing ? "" : " (did not play)");
    }
    return within ? 0 : 1;
}
