// Screenshot helper (not shipped): Orvane's main window in the advanced view playing a
// generated tone with the level display in mode 0 or 3 ("play0", "play3"), or with the music
// menu open before anything was loaded ("menu"), the message for a text file named .mp3
// ("cannot"), or the message of "Export MP3" for a 24-bit WAV where no MP3 encoder is
// installed ("mp3"). Arguments: scratch folder, code page, view.
#include "orvane/shell/ShotStart.h"
#include "orvane/assets/AssetSeams.h"
#include "orvane/assets/MusicControls.h"
#include "orvane/assets/music/ExtensibleWav_test.h"

#include "core/native/ProcessSupport.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/UiResources.h"
#include "gamedata/audio/WavFile.h"
#include "orvane/browser/BrowserSeams.h"
#include "orvane/codegen/RecordActions.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <windows.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Ten seconds of two tones beating against each other, loud enough for the ring of mode 3.
std::vector<std::uint8_t> BeatingTones()
{
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 44100 * 10; ++i) {
        const double t = i / 44100.0;
        const double v = 30000 * std::sin(2 * 3.14159265 * 220 * t) * std::fabs(std::sin(2 * 3.14159265 * 0.7 * t));
        const auto s = std::uint16_t(std::int16_t(v));
        samples.insert(samples.end(), {std::uint8_t(s), std::uint8_t(s >> 8), std::uint8_t(s), std::uint8_t(s >> 8)});
    }
    return MakePcmWav(2, 44100, 16, samples);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
        return 2;
    namespace fs = std::filesystem;
    const fs::path scratch = argv[1];
    const std::wstring codePage = argv[2];
    const std::wstring view = argv[3];
    if (!shot::StartOrvane(scratch, shot::SettingsHead(codePage) + "[Window]\r\nSite=10,10,1010,600\r\n", [] {
            InstallBrowserSeams();
            InstallCodegenSeams();
            InstallAssetSeams();
        }))
        return 1;
    AttachMusicControls();
    if (view == L"menu") {
        RECT area{};
        GetWindowRect(gForm.MusicNoteArea, &area);
        SetCursorPos(area.left + 10, area.bottom + 4);
        ShowMusicMenuAtCursor();
    } else if (view == L"cannot") {
        const fs::path notes = scratch / "notes.mp3";
        std::ofstream(notes, std::ios::binary) << "These are the lyrics, not the song.\r\n";
        PlayMusicFile(WideText::FromWide(notes.wstring(), true), W(u"mp3"));
    } else if (view == L"mp3") {
        gMusicBytes = ShareWav(music_fixture::ExtensiblePcmWav(2, 48000, 24, std::vector<std::uint8_t>(6 * 4800)));
        gMusicDialogs.ChooseFile = [&scratch](bool, const WideText&, const WideText&, const WideText&, WideText& name) {
            name = WideText::FromWide((scratch / "song.mp3").wstring(), true);
            return true;
        };
        ExportMusic("mp3");
    } else {
        gMusicDisplayMode = view == L"play3" ? 3 : 0;
        gMusicPlayer.PlayMode(gMusicDisplayMode, true);
        PlayMusic(BeatingTones(), true, {}, false);
    }
    return RunMessageLoop();
}
