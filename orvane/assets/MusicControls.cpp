/*
 * Plays WAV, XWM, MP3, OGG and WMA files through gMusicPlayer after turning each into PCM WAV
 * bytes held in gMusicBytes, draws the player's level frames on the front canvas, animates a note,
 * and exports the held bytes as WAV, XWM or MP3. The frame and end sinks set in
 * AttachMusicControls queue frames under gFrameLock and post messages to the front canvas, whose
 * subclass procedure then draws on the window's own thread. AttachMusicControls runs at the start
 * of several entry points and subclasses the windows once per main window handle. Temporary WAV
 * files go under TemporaryWorkFolder and are deleted after use.
 */
#include "orvane/assets/MusicControls.h"

#include "core/files/FileIo.h"
#include "core/text/CodePage.h"
#include "core/ui/FileDialog.h"
#include "gamedata/archive/ExtractTarget.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/assets/AssetDialogs.h"
#include "orvane/assets/AssetTexts.h"
#include "orvane/assets/Converters.h"
#include "orvane/assets/OutsideTools.h"
#include "gamedata/audio/WavFile.h"
#include "orvane/assets/music/LevelDisplayGdi.h"
#include "orvane/assets/music/WaveOutDevice.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/Seams.h"

#include <commctrl.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <utility>

// The one player every control here shares, created with a waveOut output device.
MusicPlayer gMusicPlayer{std::make_unique<WaveOutDevice>()};
// The WAV bytes last given to the player; while empty, the export items are greyed, ExportMusic
// does nothing and the button asks for a file instead of replaying.
SharedWav gMusicBytes = ShareWav({});
// 1 while a sound is meant to be playing, 0 after a stop or a failed start; frames are drawn and
// the note moves only while it is nonzero.
int gMusicPlaying = 0;
// Display mode 0 to 3, advanced by a left click on the canvas and handed to the player's PlayMode.
int gMusicDisplayMode = 0;
MusicDialogs gMusicDialogs;
// Counts frames drawn on the front canvas; only DrawLevelDisplay increments it.
int gMusicFramesDrawn = 0;

namespace {

// Index 0 of gAudioConverters, used to decode files for playback.
AudioConverter gPlaybackConverter;
// Index 1 of gAudioConverters, used to encode MP3 on export.
AudioConverter gMp3Converter;

// Posted to the front canvas by the player's feeder for each frame it queued.
constexpr UINT kDrawFrameMessage = WM_APP + 0x127;
// Posted to the front canvas by the feeder when a sound that does not loop has played out.
constexpr UINT kMusicEndedMessage = WM_APP + 0x128;

// Guards gFrames: the frame sink pushes under it and CanvasProc pops under it.
std::mutex gFrameLock;
// At most four frames wait here; the sink drops the oldest when a fifth arrives.
std::deque<LevelFrame> gFrames;
// Its sizes and peak level are set anew before each frame is built.
LevelCanvas gLevelCanvas;

// The main window the subclasses were installed on; a different main window handle makes
// AttachMusicControls attach again.
HWND gAttachedTo = nullptr;
// The static child showing the note character that OnMusicAnimationTimer moves.
HWND gNote = nullptr;
WideText gMusicDialogFile;  // the "Play Game Music" dialog's file name

// Note position and per-tick steps: the top moves 1 pixel and the left half a pixel, each bouncing
// within 0 to 4; the left is a double so half steps add up, e.g. 2, 1.5, 1 is placed at 2, 1, 1.
int gNoteTop = 2;
double gNoteLeft = 2;
int gNoteTopStep = -1;
double gNoteLeftStep = -0.5;

// Text cut at its first NUL, as a std::wstring.
std::wstring Plain(const WideText& t) { return WideCutAtNul(t, true).WStr(); }
WideText Wide(const std::wstring& s) { return WideText::FromWide(s); }

// Converts bytes in the system code page (code page 0) to wide text.
std::wstring SystemText(const std::string& s) { return Plain(CodePageToWideBare(s, 0)); }

// The current game's data folder, or empty when no game is current; callers append "Music"
// straight to it, so it is used as if it ended with a separator.
std::wstring DataFolder()
{
    if (gCurrentGame >= 0 && std::size_t(gCurrentGame) < gDataFolders.size())
        return SystemText(gDataFolders[std::size_t(gCurrentGame)]);
    return {};
}

// Name without folder or last extension: "C:\m\song.mp3" gives "song", "a.b.c" gives "a.b", a name
// without a dot is kept whole; the folder is cut first, so dots in folder names do not count.
std::wstring Stem(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// Folder without its final slash; empty when the path has no slash.
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// True for folders as well as files.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Drops waiting frames so a queued draw message finds nothing, then invalidates the front canvas
// with background erase.
void ClearFrontCanvas()
{
    {
        std::lock_guard guard(gFrameLock);
        gFrames.clear();
    }
    if (gForm.MusicCanvas1)
        InvalidateRect(gForm.MusicCanvas1, nullptr, TRUE);
}

// Draws one frame on a back bitmap of the back canvas's size and copies it onto the front.
void DrawLevelDisplay(HWND front, const LevelFrame& frame)
{
    // The back canvas's client size sets the bitmap; without a back canvas the front's size is
    // used.
    RECT fr{}, br{};
    GetClientRect(front, &fr);
    if (gForm.MusicCanvas2)
        GetClientRect(gForm.MusicCanvas2, &br);
    else
        br = fr;
    gLevelCanvas.width = fr.right;
    gLevelCanvas.height = fr.bottom;
    gLevelCanvas.backWidth = br.right;
    gLevelCanvas.backHeight = br.bottom;
    gLevelCanvas.peakLevel = gMusicPlayer.PeakLevel();
    // The shapes are built for the front size, the back size and the player's current peak level.
    const auto shapes = LevelDisplayShapes(frame.chunk, frame.bitsPerSample, frame.mode, gLevelCanvas);
    HDC dc = GetDC(front);
    HDC back = CreateCompatibleDC(dc);
    // At least 1x1, so a back canvas without area still gives a bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(br.right, 1), std::max<LONG>(br.bottom, 1));
    HGDIOBJ old = SelectObject(back, bitmap);
    DrawLevelShapes(back, br.right, br.bottom, shapes, RGB(0, 120, 215), GetSysColor(COLOR_BTNFACE));
    // Only the front's size is copied from the bitmap's top-left corner; a larger back bitmap is
    // cut off.
    BitBlt(dc, 0, 0, fr.right, fr.bottom, back, 0, 0, SRCCOPY);
    // The old object is selected back before the bitmap is deleted, so the bitmap is no longer
    // selected into a DC when it goes.
    SelectObject(back, old);
    DeleteObject(bitmap);
    DeleteDC(back);
    ReleaseDC(front, dc);
    ++gMusicFramesDrawn;
}

// A sound that played out stops like a click on the button: the note rests and the display clears.
void StopMusic()
{
    // gMusicBytes stays, so the next click on the button plays the same sound again.
    gMusicPlayer.Close();
    gMusicPlaying = 0;
    ClearFrontCanvas();
}

// "Cannot play" with the file and the reason, in the UI language.
void SayCannotPlay(const WideText& path, const std::wstring& reason)
{
    // The message is the head in the UI language, the path cut at NUL, a blank line, then the
    // reason.
    const std::u16string head = ChooseUiText16(u"This music file cannot be played:\r\n", u"无法播放该音乐文件：\r\n",
                                               u"無法播放該音樂檔案：\r\n");
    const std::u16string text = head + WideCutAtNul(path, true).Str() + u"\r\n\r\n" + WideText::FromWide(reason).Str();
    gAssetDialogs.Message(WideText(text), MB_OK | MB_ICONINFORMATION, CodePageToWideBare(" Music Play", 0));
}

// Subclass procedure of the front canvas: draws queued frames, stops a sound that played out, and
// takes the canvas's mouse commands.
LRESULT CALLBACK CanvasProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR)
{
    switch (msg) {
    case kMusicEndedMessage:
        // A later start may have replaced the sound that ended.
        if (gMusicPlaying && gMusicPlayer.State() != MusicPlayer::kPlaying)
            StopMusic();
        return 0;
    // One frame is taken per message; because the sink drops frames when full, messages can
    // outnumber frames, so an empty queue just returns.
    case kDrawFrameMessage: {
        LevelFrame frame;
        {
            std::lock_guard guard(gFrameLock);
            if (gFrames.empty())
                return 0;
            frame = std::move(gFrames.front());
            gFrames.pop_front();
        }
        // A frame taken after a stop is thrown away, not drawn.
        if (gMusicPlaying)
            DrawLevelDisplay(hwnd, frame);
        return 0;
    }
    // Right button opens the music menu, left button up advances the display mode, a double click
    // opens the file dialog.
    case WM_RBUTTONDOWN:
        ShowMusicMenuAtCursor();
        return 0;
    case WM_LBUTTONUP:
        NextMusicDisplayMode();
        return 0;
    case WM_LBUTTONDBLCLK:
        PlayMusicFilesCommand();
        return 0;
    default:
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
}

// Subclass procedure of the music button: the right button opens the music menu.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR)
{
    switch (msg) {
    case WM_RBUTTONDOWN:
        ShowMusicMenuAtCursor();
        return 0;
    // Swallowing the right button's release keeps default processing, such as WM_CONTEXTMENU, from
    // following the menu.
    case WM_RBUTTONUP:
        return 0;
    default:
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
}

// Subclass procedure of the main window: takes the music button's click notification out of
// WM_COMMAND.
LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR)
{
    if (msg == WM_COMMAND && LOWORD(wp) == kMusicButtonId && HIWORD(wp) == BN_CLICKED) {
        OnMusicButtonClick();
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// Enables or greys the WAV, XWM and MP3 export items together.
void SetExportItemsEnabled(HMENU menu, bool enabled)
{
    for (int id : {kMenuMusicExportWav, kMenuMusicExportXwm, kMenuMusicExportMp3})
        EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void ReportExportFailure(const std::wstring& file, const std::wstring& reason) { ReportToolFailure(Wide(file), reason); }

} // namespace

// Installs the real file chooser and popup menu into gMusicDialogs.
void ResetMusicDialogs()
{
    // Uses the shared fourth file dialog; name is both the starting name and the result, and stays
    // as it was when the dialog is cancelled. Saving asks before overwriting; opening needs an
    // existing file.
    gMusicDialogs.ChooseFile = [](bool save, const WideText& title, const WideText& filter,
                                  const WideText& defaultExtension, WideText& name) {
        FileDialog& dialog = gFileDialogs[3];
        dialog.Setup(title, filter, 1, WideText(), name, defaultExtension,
                     save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
        if (!(save ? dialog.ShowSave(gMainWindowHandle) : dialog.ShowOpen(gMainWindowHandle)))
            return false;
        name = dialog.FileName();
        return true;
    };
    gMusicDialogs.PopupMenu = [](HMENU menu, POINT at) {
        // With TPM_RETURNCMD the chosen item's id is returned rather than posted, so the command
        // runs here; a dismissed menu gives 0, which is passed on as well.
        const int id = int(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0,
                                          gMainWindowHandle, nullptr));
        RunMenuCommand(id);
    };
}

namespace {
// Runs ResetMusicDialogs during static initialisation, so the dialogs are set before any control
// uses them.
const bool kMusicDialogsReady = (ResetMusicDialogs(), true);
} // namespace

// Index 0 decodes for playback, index 1 encodes MP3.
std::array<AudioConverter*, 2> gAudioConverters = {&gPlaybackConverter, &gMp3Converter};

void AttachMusicControls()
{
    // Nothing to do without a main window, or when this main window is already attached.
    if (!gMainWindowHandle || gAttachedTo == gMainWindowHandle)
        return;
    gAttachedTo = gMainWindowHandle;
    // All three subclasses use id 27.
    SetWindowSubclass(gMainWindowHandle, MainProc, 27, 0);
    if (gForm.MusicButton) {
        SetWindowSubclass(gForm.MusicButton, ButtonProc, 27, 0);
        // The button is made 20x20, put on top and hidden; OnMusicAnimationTimer shows it while
        // the cursor is over the note area.
        SetWindowPos(gForm.MusicButton, HWND_TOP, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    if (gForm.MusicCanvas1)
        SetWindowSubclass(gForm.MusicCanvas1, CanvasProc, 27, 0);
    // The back canvas is a bitmap of its size; its window only gives that size.
    if (gForm.MusicCanvas2)
        ShowWindow(gForm.MusicCanvas2, SW_HIDE);
    // The note area's text is cleared and a static child showing U+266A is placed at 2,2 in it,
    // using the note area's font.
    gNote = nullptr;
    if (gForm.MusicNoteArea) {
        SetWindowTextW(gForm.MusicNoteArea, L"");
        gNote = CreateWindowExW(0, L"STATIC", L"\u266A", WS_CHILD | WS_VISIBLE | SS_LEFT, 2, 2, 14, 16,
                                gForm.MusicNoteArea, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(gNote, WM_SETFONT, SendMessageW(gForm.MusicNoteArea, WM_GETFONT, 0, 0), FALSE);
    }
    // The note restarts at 2,2 moving up and left.
    gNoteTop = 2;
    gNoteLeft = 2;
    gNoteTopStep = -1;
    gNoteLeftStep = -0.5;
    SetMenuCommand(kMenuMusicPlay, PlayMusicFilesCommand);
    SetMenuCommand(kMenuMusicExportWav, [] { ExportMusic("wav"); });
    SetMenuCommand(kMenuMusicExportXwm, [] { ExportMusic("xwm"); });
    SetMenuCommand(kMenuMusicExportMp3, [] { ExportMusic("mp3"); });
    // Called by the player's feeder with each frame; nothing is queued while there is no front
    // canvas.
    gMusicPlayer.SetFrameSink([](LevelFrame frame) {
        HWND canvas = gForm.MusicCanvas1;
        if (!canvas)
            return;
        {
            std::lock_guard guard(gFrameLock);
            if (gFrames.size() >= 4)  // the UI is behind: keep the newest frames
                gFrames.pop_front();
            gFrames.push_back(std::move(frame));
        }
        // One draw message per frame queued, drained by CanvasProc.
        PostMessageW(canvas, kDrawFrameMessage, 0, 0);
    });
    // The end sink only posts; CanvasProc decides whether the ended sound is still the current
    // one.
    gMusicPlayer.SetEndSink([] {
        if (HWND canvas = gForm.MusicCanvas1)
            PostMessageW(canvas, kMusicEndedMessage, 0, 0);
    });
    // The player is told the current display mode.
    gMusicPlayer.PlayMode(gMusicDisplayMode, true);
}

// Only the low 16 bits are used, for both channels: 0x12345678 becomes 0x5678 and is sent as
// 0x56785678. Without useGiven, gMusicVolume is used. Returns the player's result.
int SetMusicVolume(std::uint32_t volume, bool useGiven)
{
    const std::uint32_t v = (useGiven ? volume : gMusicVolume) & 0xFFFF;
    return int(gMusicPlayer.Volume(v | v << 16, true));
}

namespace {

// Starts one of three sources: bytes moved out of owned, a file converted to PCM WAV, or a replay
// of gMusicBytes when neither flag is set.
int PlayMusicOwned(std::vector<std::uint8_t>* owned, bool useBytes, const WideText& path, bool useFile)
{
    AttachMusicControls();
    std::vector<std::uint8_t> given;
    if (useBytes)
        given = std::move(*owned);
    gMusicPlayer.Close();
    // Set before starting so that a failed start below resets it and clears the canvas.
    gMusicPlaying = 1;
    bool start = false;
    if (useBytes) {
        gMusicBytes = ShareWav(std::move(given));
        start = true;
    } else if (useFile) {
        // gMusicBytes is emptied first, so a file that fails to convert leaves nothing to replay
        // or export.
        gMusicBytes = ShareWav({});
        std::vector<std::uint8_t> wav;
        if (Exists(Plain(path)) && ConvertToPcmWav(path, *gAudioConverters[0], wav)) {
            gMusicBytes = ShareWav(std::move(wav));
            start = true;
        }
    } else {
        start = !gMusicBytes->empty();
    }
    // After a good start, two buffers are queued, playback begins and the saved volume is applied.
    if (start && gMusicPlayer.Play(gMusicDevice, gMusicBytes, false)) {
        gMusicPlayer.StartBuffers(2);
        gMusicPlayer.PlayFrom();
        SetMusicVolume(gMusicVolume, true);
    } else {
        gMusicPlaying = 0;
        ClearFrontCanvas();
    }
    // Shows the note area once something plays.
    if (gMusicPlaying && gForm.MusicNoteArea && !IsWindowVisible(gForm.MusicNoteArea))
        ShowWindow(gForm.MusicNoteArea, SW_SHOW);
    return gMusicPlaying;
}

} // namespace

// Plays bytes when useBytes is set, else the file at path when useFile is set, else gMusicBytes
// again; returns 1 when playing, 0 otherwise.
int PlayMusic(std::span<const std::uint8_t> bytes, bool useBytes, const WideText& path, bool useFile)
{
    std::vector<std::uint8_t> given;
    if (useBytes)
        given.assign(bytes.begin(), bytes.end());  // bytes may be *gMusicBytes, which this replaces
    return PlayMusicOwned(&given, useBytes, path, useFile);
}

// Creates an empty file at TemporaryWorkFolder\$NNNNN\stem.extension, NNNNN picked from 20001 to
// 30000 with a steady-clock seed; e.g. "D:\m\theme.xwm" with "wav" may give
// "<temp>\$24817\theme.wav". An attempt counts only when the write returns 1; after 100 failed
// attempts the result is empty.
WideText MakeTempSoundPath(const WideText& path, const WideText& extension)
{
    std::mt19937 random(std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> pick(20001, 30000);
    const std::wstring name = Stem(Plain(path)) + L"." + Plain(extension);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = TemporaryWorkFolder() + L"\\$" + std::to_wstring(pick(random)) + L"\\" + name;
        if (WriteFileCreatingFolders(Wide(candidate), {}) == 1)
            return Wide(candidate);
    }
    return {};
}

namespace {

// The WAV bytes of path played; bytes the player or the device refuses are said, and what
// plays goes on with its bytes kept, as for a file of any other kind.
bool PlayWavOf(const WideText& path, std::vector<std::uint8_t>& bytes)
{
    const WavParse parse = ParseWav(bytes);
    if (!parse.Ok()) {
        // A failed parse is told as Unreadable for no bytes, Damaged for a RIFF WAVE header, and
        // NotSound otherwise.
        const bool riff = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
                          std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
        SayCannotPlay(path, MusicErrorText(bytes.empty() ? MusicError::Unreadable
                                           : riff        ? MusicError::Damaged
                                                         : MusicError::NotSound));
        return false;
    }
    // The device is asked before anything is replaced, so a refused format leaves the current
    // sound playing.
    if (!gMusicPlayer.DeviceTakes(gMusicDevice, parse.format)) {
        SayCannotPlay(path, AssetUiText(AssetText::MusicDeviceRefuses));
        return false;
    }
    // The bytes are moved into the player's store, leaving the caller's vector empty.
    return PlayMusicOwned(&bytes, true, {}, false) != 0;
}

} // namespace

// Chooses by the lowercased extension; any other extension returns false without a message.
bool PlayMusicFile(const WideText& path, const WideText& extension)
{
    const std::wstring ext = Plain(WideLower(extension));
    if (ext == L"wav") {
        std::vector<std::uint8_t> bytes = ReadFileBytesWide(path);
        return PlayWavOf(path, bytes);
    }
    // XWM is decoded by the encoder into a temporary WAV, read back into memory, then played like
    // any WAV.
    if (ext == L"xwm") {
        const WideText temp = MakeTempSoundPath(path, W(u"wav"));
        if (Plain(temp).empty()) {
            SayCannotPlay(path, AssetUiText(AssetText::NoTemporaryFile, {TemporaryWorkFolder()}));
            return false;
        }
        std::wstring reason;
        const bool decoded = EncodeXwma(path, temp, &reason);
        std::vector<std::uint8_t> bytes = decoded ? ReadFileBytesWide(temp) : std::vector<std::uint8_t>();
        // The temporary file is deleted whether or not decoding worked.
        DeleteFileW(Plain(temp).c_str());
        if (!decoded) {
            // Without the encoder its message was shown and there is no reason.
            if (!reason.empty())
                SayCannotPlay(path, reason);
            return false;
        }
        return PlayWavOf(path, bytes);
    }
    // APE files get only a message.
    if (ext == L"ape") {
        gAssetDialogs.Message(WideText(ChooseUiText16(u"APE music files cannot be played.\r\n", u"无法播放 APE 音乐文件：\r\n",
                                                      u"無法播放 APE 音樂檔案：\r\n") +
                                       WideCutAtNul(path, true).Str()),
                              MB_OK | MB_ICONINFORMATION, W(u" Music Play"));
        return false;
    }
    if (ext == L"mp3" || ext == L"ogg" || ext == L"wma") {
        // A file that cannot be played leaves what plays playing.
        std::vector<std::uint8_t> wav;
        MusicError why = MusicError::None;
        if (!ConvertToPcmWav(path, *gAudioConverters[0], wav, &why)) {
            // A failure with no error means the converter has already shown its own message.
            if (why != MusicError::None)
                SayCannotPlay(path, MusicErrorText(why));
            return false;
        }
        return PlayWavOf(path, wav);
    }
    return false;
}

// Looks up the UI text of error; None or an unlisted error gives empty text.
std::wstring MusicErrorText(MusicError error)
{
    static constexpr std::pair<MusicError, AssetText> kTexts[] = {
        {MusicError::Unreadable, AssetText::MusicUnreadable}, {MusicError::NotSound, AssetText::MusicNotSound},
        {MusicError::WmaNotRead, AssetText::MusicWmaNotRead}, {MusicError::NotVorbis, AssetText::MusicNotVorbis},
        {MusicError::Damaged, AssetText::MusicDamaged},       {MusicError::TooLong, AssetText::MusicTooLong},
        {MusicError::MixedFormats, AssetText::MusicMixedFormats}, {MusicError::NoCodec, AssetText::MusicNoCodec},
        {MusicError::NoEncoder, AssetText::MusicNoEncoder},
    };
    for (const auto& [e, text] : kTexts)
        if (e == error)
            return AssetUiText(text);
    return {};
}

// The converter's output formats from UTF-8, one per line.
WideText ListAudioFormats(const AudioConverter& converter)
{
    std::wstring text;
    for (const auto& name : converter.OutputFormats())
        text += Plain(Utf8ToWide(name, true)) + L"\r\n";
    return Wide(text);
}

bool ConvertToPcmWav(const WideText& source, AudioConverter& converter, std::vector<std::uint8_t>& out,
                     MusicError* why)
{
    // When PCM cannot be selected, the current format is shown between "+" signs, followed by the
    // formats the converter offers.
    if (converter.OutputFormat() != "PCM" && !converter.SelectOutputFormat("PCM")) {
        const std::wstring text = L"+" + Plain(Utf8ToWide(converter.OutputFormat(), true)) + L"+\r\n\r\n" +
                                  Plain(ListAudioFormats(converter));
        gAssetDialogs.Message(Wide(text), MB_OK, W(u"Messages"));
        return false;
    }
    // An empty file is created at $PCM\stem.wav under the temporary folder; only the success path
    // deletes it.
    const std::wstring output = TemporaryWorkFolder() + L"\\$PCM\\" + Stem(Plain(source)) + L".wav";
    WriteFileCreatingFolders(Wide(output), {});
    // The WAV goes straight to memory: a round trip through the file would only cost time.
    MusicDecode wav = converter.ConvertToMemory(source);
    // why receives the decoder's error even on success.
    if (why)
        *why = wav.error;
    if (!wav.Ok())
        return false;
    out = std::move(wav.wav);
    DeleteFileW(output.c_str());
    return true;
}

// Encodes the WAV at wavPath to MP3 at mp3Path; a converter without MP3 output gives NoEncoder.
bool EncodeMp3(const WideText& wavPath, AudioConverter& converter, const WideText& mp3Path, MusicError* why)
{
    if (converter.OutputFormat() != "MPEG Layer-3" && !converter.SelectOutputFormat("MPEG Layer-3")) {
        if (why)
            *why = MusicError::NoEncoder;
        return false;
    }
    // The converter replaces the MP3 only with a good result, so a failure keeps what was there.
    const std::wstring folder = FolderOf(Plain(mp3Path));
    // Missing folders of the target are created first.
    if (!folder.empty())
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return converter.Convert(wavPath, mp3Path, why);
}

// A click stops what plays; otherwise it replays gMusicBytes or, with nothing held, asks how to
// choose a file.
void OnMusicButtonClick()
{
    AttachMusicControls();
    if (gMusicPlaying) {
        StopMusic();
        return;
    }
    if (gMusicBytes->empty()) {
        const WideText text = W(u"如果想选择一个音乐文件来播放，请在按钮上点击鼠标右键。\r\n\r\n"
                                u"If you want to select a music file to play, click on the right mouse button.\r\n\r\n"
                                u"是：选择一个音乐文件。\r\n\r\nYES: Select a music file");
        const int answer = gAssetDialogs.Message(text, MB_YESNO | MB_ICONQUESTION, CodePageToWideBare(" Music Play", 0));
        if (answer == IDYES - 1) {
            PlayMusicFilesCommand();
            return;
        }
        // Any other answer greys the export items and pops the music menu 18 pixels right of the
        // button's left edge and 48 pixels below the main window's top.
        HMENU menu = MainMenuHandle(MainMenu::Music);
        SetExportItemsEnabled(menu, false);
        RECT main{}, button{};
        GetWindowRect(gMainWindowHandle, &main);
        GetWindowRect(gForm.MusicButton, &button);
        POINT inMain{button.left, button.top};
        ScreenToClient(gMainWindowHandle, &inMain);
        gMusicDialogs.PopupMenu(menu, POINT{main.left + inMain.x + 18, main.top + 48});
        // After a file chosen from that menu, this restarts the sound it loaded; with nothing held
        // it ends with playing 0 and a cleared canvas.
        PlayMusic({}, false, {}, false);
        return;
    }
    PlayMusic({}, false, {}, false);
}

// Export items are enabled only while there are bytes to export.
void ShowMusicMenuAtCursor()
{
    AttachMusicControls();
    HMENU menu = MainMenuHandle(MainMenu::Music);
    SetExportItemsEnabled(menu, !gMusicBytes->empty());
    POINT at{};
    GetCursorPos(&at);
    gMusicDialogs.PopupMenu(menu, at);
}

void NextMusicDisplayMode()
{
    // Cycles 0, 1, 2, 3, then back to 0.
    gMusicDisplayMode = (gMusicDisplayMode + 1) % 4;
    gMusicPlayer.PlayMode(gMusicDisplayMode, true);
}

// Starts from the last chosen file, else the data folder's Music folder when it exists, else the
// data folder; with no game current the start is relative ("Music\." or ".").
void PlayMusicFilesCommand()
{
    WideText name = gMusicDialogFile;
    if (Plain(name).empty()) {
        const std::wstring data = DataFolder();
        name = Wide(data + (Exists(data + L"Music") ? L"Music\\." : L"."));
    }
    if (!gMusicDialogs.ChooseFile(false, W(u"Play Game Music"), W(u"Game Music (WAV XWM MP3 OGG)|*.wav;*.xwm;*.mp3;*.ogg|All files|*.*"), {},
                                  name))
        return;
    // The name is remembered even if it then fails to play.
    gMusicDialogFile = name;
    PlayMusicFile(name, WideLower(WideExtension(name)));
}

// Saves gMusicBytes as kind ("wav", "xwm" or "mp3") to a file the user chooses; failures are
// reported naming the target.
void ExportMusic(const char* kind)
{
    if (gMusicBytes->empty())
        return;
    // The dialog carries the export's caption as the menu shows it.
    struct ExportItem {
        const char* kind;
        int id;
    };
    static constexpr ExportItem kItems[] = {{"wav", kMenuMusicExportWav}, {"xwm", kMenuMusicExportXwm},
                                            {"mp3", kMenuMusicExportMp3}};
    // The caption stays empty when kind is not in the table.
    wchar_t caption[128] = {};
    for (const ExportItem& item : kItems)
        if (std::strcmp(item.kind, kind) == 0)
            GetMenuStringW(MainMenuHandle(MainMenu::Music), UINT(item.id), caption, int(std::size(caption)), MF_BYCOMMAND);
    const std::wstring ext = Plain(Utf8ToWide(kind, true));
    std::wstring upper = ext;
    for (auto& c : upper)
        c = wchar_t(towupper(c));
    // For "mp3" this gives "Game Music (MP3)|*.mp3|All files|*.*".
    const std::wstring filter = L"Game Music (" + upper + L")|*." + ext + L"|All files|*.*";
    std::wstring suggestion;
    const std::wstring held = Plain(gMusicDialogFile);
    if (held.empty()) {
        const std::wstring data = DataFolder();
        suggestion = data + (Exists(data + L"Music") ? L"Music\\*." : L"*.") + ext;
    } else {
        // e.g. held "D:\m\theme.xwm" with "mp3" suggests "D:\m\theme.mp3"; a held name without
        // folder gives "\theme.mp3".
        suggestion = FolderOf(held) + L"\\" + Stem(held) + L"." + ext;
    }
    WideText name = Wide(suggestion);
    if (!gMusicDialogs.ChooseFile(true, Wide(caption), Wide(filter), Wide(ext), name))
        return;
    gMusicDialogFile = name;
    const std::wstring target = Plain(name);
    // WAV needs no encoder: the held bytes are written atomically to the target.
    if (ext == L"wav") {
        if (!WriteFileBytesAtomic(name, *gMusicBytes))
            ReportExportFailure(target, AssetUiText(AssetText::FileNotWritten));
        return;
    }
    // The MP3 encoder reads 16-bit PCM only: other WAV formats are converted first.
    MusicDecode source{MusicError::None, {}};
    if (ext == L"mp3") {
        source = ToPcm16Wav(*gMusicBytes);
        if (!source.Ok()) {
            ReportExportFailure(target, AssetUiText(AssetText::NotPcm16ForMp3) + MusicErrorText(source.error));
            return;
        }
    }
    // XWM and MP3 are encoded from a temporary WAV named after the target; for MP3 it holds the
    // 16-bit copy, otherwise the held bytes.
    const WideText temp = MakeTempSoundPath(name, W(u"wav"));
    if (Plain(temp).empty() || !WriteFileBytesAtomic(temp, ext == L"mp3" ? source.wav : *gMusicBytes)) {
        DeleteFileW(Plain(temp).c_str());
        ReportExportFailure(target, AssetUiText(AssetText::TemporaryWavNotWritten));
        return;
    }
    if (ext == L"xwm") {
        // Without the encoder EncodeXwma has told the user already and gives no reason.
        std::wstring reason;
        if (!EncodeXwma(temp, name, &reason) && !reason.empty())
            ReportExportFailure(target, reason);
    } else if (MusicError why = MusicError::None; !EncodeMp3(temp, *gAudioConverters[1], name, &why)) {
        ReportExportFailure(target,
                            why == MusicError::None ? AssetUiText(AssetText::FileNotWritten) : MusicErrorText(why));
    }
    // Every path that wrote the temporary WAV ends here and removes it.
    DeleteFileW(Plain(temp).c_str());
}

// Plays a dropped file with a music extension only when index equals count; other drops do
// nothing. Always returns 0.
int OnMusicFileDropped(int count, int index, const WideText& path, const WideText& extension)
{
    static const char16_t* const kMusic[] = {u"wav", u"xwm", u"mp3", u"ogg", u"ape", u"wma"};
    const WideText ext = WideLower(extension);
    for (const char16_t* m : kMusic)
        if (Plain(ext) == Plain(W(m))) {
            if (index == count)
                PlayMusicFile(path, ext);
            break;
        }
    return 0;
}

// The left is truncated to whole pixels.
POINT MusicNotePosition() { return POINT{LONG(gNoteLeft), gNoteTop}; }

void OnMusicAnimationTimer()
{
    AttachMusicControls();
    // Nothing happens while the main window is minimised or the note area or button is missing.
    if (!gMainWindowHandle || IsIconic(gMainWindowHandle) || !gForm.MusicNoteArea || !gForm.MusicButton)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT area{};
    GetWindowRect(gForm.MusicNoteArea, &area);
    // Edges count as inside.
    const bool inside = cursor.x >= area.left && cursor.x <= area.right && cursor.y >= area.top && cursor.y <= area.bottom;
    if (inside) {
        // The button is shown over the note area's top-left corner, converted to the button
        // parent's client coordinates.
        if (!IsWindowVisible(gForm.MusicButton) && IsWindowVisible(gForm.MusicNoteArea)) {
            POINT at{area.left, area.top};
            ScreenToClient(GetParent(gForm.MusicButton), &at);
            SetWindowPos(gForm.MusicButton, HWND_TOP, at.x, at.y, 20, 20, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
        return;
    }
    // Leaving the note area hides the button, unless the cursor is over the button itself.
    if (IsWindowVisible(gForm.MusicButton) && WindowFromPoint(cursor) != gForm.MusicButton)
        ShowWindow(gForm.MusicButton, SW_HIDE);
    // While nothing plays, the note is parked at 2,2, moved only when it is elsewhere.
    if (!gMusicPlaying) {
        if (gNoteTop != 2 || gNoteLeft != 2) {
            gNoteTop = 2;
            gNoteLeft = 2;
            if (gNote)
                SetWindowPos(gNote, nullptr, 2, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return;
    }
    // Steps reverse at 0 and 4: from 2 going up the top runs 1, 0, 1, 2, 3, 4, 3, and the left
    // likewise by halves.
    if (gNoteTop >= 4)
        gNoteTopStep = -1;
    else if (gNoteTop <= 0)
        gNoteTopStep = 1;
    gNoteTop += gNoteTopStep;
    if (gNoteLeft >= 4)
        gNoteLeftStep = -0.5;
    else if (gNoteLeft <= 0)
        gNoteLeftStep = 0.5;
    gNoteLeft += gNoteLeftStep;
    if (gNote)
        SetWindowPos(gNote, nullptr, int(gNoteLeft), gNoteTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Fills gSeams with this file's music functions for other code to call.
void InstallMusicSeams()
{
    gSeams.MusicSetViewMode = [](int easyView) { gMusicPlayer.SetViewMode(easyView); };
    // Closes the player and clears the playing flag, but unlike StopMusic leaves the canvas and
    // its queued frames.
    gSeams.MusicClose = [] {
        gMusicPlayer.Close();
        gMusicPlaying = 0;
    };
    gSeams.MusicDeviceCount = [] { return gMusicPlayer.DeviceCount(); };
    gSeams.MusicDeviceName = [](int device) { return gMusicPlayer.DeviceName(device, true); };
    gSeams.SetMusicVolume = [](std::uint32_t volume, bool useGiven) { return SetMusicVolume(volume, useGiven); };
    gSeams.OnFilesDropped = [](int count, int index, const WideText& path, const WideText& extension) {
        return OnMusicFileDropped(count, index, path, extension);
    };
    gSeams.OnMusicAnimationTimer = [] { OnMusicAnimationTimer(); };
    // The next "Play Game Music" dialog then starts from the data folder.
    gSeams.ClearGameMusicDialogFile = [] { gMusicDialogFile = {}; };
}
