// The music button, its menu, the level display's canvases, the note animation, dropped
// music files and the music exports: the glue between the main window and gMusicPlayer.
// Everything here runs on the UI thread.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"
#include "orvane/assets/music/AudioConverter.h"
#include "orvane/assets/music/MusicPlayer.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

extern MusicPlayer gMusicPlayer;
extern SharedWav gMusicBytes;  // the whole WAV last loaded, never null; the player reads it too
extern int gMusicPlaying;
extern int gMusicDisplayMode;
// "音频转换1" (playback) and "音频转换2" (MP3 export).
extern std::array<AudioConverter*, 2> gAudioConverters;

// The music dialogs and the pop-up menu, replaceable so that tests answer them.
struct MusicDialogs {
    // The music file dialog: open (save false) or save, with its title ("Play Game Music", or
    // the export's menu caption); name holds the suggestion and receives the choice.
    std::function<bool(bool save, const WideText& title, const WideText& filter, const WideText& defaultExtension,
                       WideText& name)>
        ChooseFile;
    // Shows the music menu at the screen point and runs the chosen item.
    std::function<void(HMENU menu, POINT at)> PopupMenu;
};
extern MusicDialogs gMusicDialogs;
void ResetMusicDialogs();

// Fills the music members of the seam table.
void InstallMusicSeams();
// Subclasses the music button and the front canvas of the current main window (done on the
// first timer tick; tests call it after making the window).
void AttachMusicControls();

int PlayMusic(std::span<const std::uint8_t> bytes, bool useBytes, const WideText& path, bool useFile);
int SetMusicVolume(std::uint32_t volume, bool useGiven);
// extension: lower case, without the dot.
bool PlayMusicFile(const WideText& path, const WideText& extension);
// An empty new file "<work folder>\$<20001..30000>\<stem>.<extension>", or an empty text
// when 100 tries all failed.
[[nodiscard]] WideText MakeTempSoundPath(const WideText& path, const WideText& extension);
bool EncodeMp3(const WideText& wavPath, AudioConverter& converter, const WideText& mp3Path, MusicError* why = nullptr);
bool ConvertToPcmWav(const WideText& source, AudioConverter& converter, std::vector<std::uint8_t>& out,
                     MusicError* why = nullptr);
// Why a music file cannot be played or converted, in the UI language.
[[nodiscard]] std::wstring MusicErrorText(MusicError error);
[[nodiscard]] WideText ListAudioFormats(const AudioConverter& converter);

void OnMusicButtonClick();
void ShowMusicMenuAtCursor();
void NextMusicDisplayMode();
void PlayMusicFilesCommand();
// kind: "wav", "xwm" or "mp3".
void ExportMusic(const char* kind);
int OnMusicFileDropped(int count, int index, const WideText& path, const WideText& extension);
void OnMusicAnimationTimer();
// The note's place inside the animation box.
[[nodiscard]] POINT MusicNotePosition();
#endif
