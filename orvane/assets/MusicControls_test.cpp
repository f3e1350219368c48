// The music button, menu, canvases, drops and exports on Orvane's real main window.
#include "orvane/assets/AssetDialogs.h"
#include "orvane/assets/AssetSeams.h"
#include "orvane/assets/MusicControls.h"
#include "orvane/assets/OutsideTools.h"

#include "core/files/FileIo.h"
#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"
#include "gamedata/audio/WavFile.h"
#include "orvane/assets/music/ExtensibleWav_test.h"
#include "orvane/shell/MainMenus.h"
#include "orvane/shell/OrvaneFixture_test.h"

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <fstream>

extern int gMusicFramesDrawn;

namespace {

using orvane_fixture::Pump;
using orvane_fixture::RunningOrvane;
using testing_support::HostPath;
using testing_support::ReadAll;
using testing_support::TempDir;
namespace fs = std::filesystem;

WideText WT(const fs::path& p) { return WideText::FromWide(p.wstring(), true); }
std::string Utf8(std::u16string_view text) { return WideToUtf8(W(text)); }

// A 44.1 kHz stereo tone of the given frames; a playback buffer is 2450 frames (9800 bytes).
std::vector<std::uint8_t> ToneFrames(std::size_t frames)
{
    std::vector<std::uint8_t> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = std::uint16_t(std::int16_t(12000 * std::sin(double(i) * 0.0627)));
        samples.insert(samples.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v), std::uint8_t(v >> 8)});
    }
    return MakePcmWav(2, 44100, 16, samples);
}

std::vector<std::uint8_t> ToneWav(int seconds = 1)
{
    return ToneFrames(std::size_t(44100 * seconds));
}

// Pixels of the front canvas in the level display's colour.
int DrawnPixels()
{
    HWND canvas = gForm.MusicCanvas1;
    RECT r{};
    GetClientRect(canvas, &r);
    HDC dc = GetDC(canvas);
    int drawn = 0;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            drawn += GetPixel(dc, x, y) == RGB(0, 120, 215);
    ReleaseDC(canvas, dc);
    return drawn;
}

// Waits (pumping) up to 30 s: the test sound device plays faster than real time.
bool WaitLong(const std::function<bool()>& done)
{
    return testing_support::PumpUntil(done, 30000);
}

fs::path Fixture(const char* name) { return testing_support::MusicFixture(name); }

bool WaitFor(const std::function<bool()>& done)
{
    return testing_support::PumpUntil(done);
}

struct Popup {
    int shown = 0;
    POINT at{};
    std::vector<bool> exportsEnabled;
};

// Orvane's window with the asset seams; boxes, dialogs and the menu answered by the test.
class Music : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<RunningOrvane>("[System]\r\nCodePage=1252\r\n[Options]\r\nEasyMode=0\r\n", "run",
                                                 InstallAssetSeams);
        ASSERT_TRUE(gMainWindowHandle);
        AttachMusicControls();
        // A work folder of the test's own: other test programs' windows delete the shared
        // ones when they close.
        if (gCurrentGame >= 0 && std::size_t(gCurrentGame) < gGameTempFolders.size())
            gGameTempFolders[std::size_t(gCurrentGame)] = WideToCodePage(WT(work.Path() / "SkyrimOrvTemp"), 0);
        gMusicBytes = ShareWav({});
        gMusicPlaying = 0;
        gMusicDisplayMode = 0;
        gSeams.ClearGameMusicDialogFile();
        gAssetDialogs.Message = [this](const WideText& text, UINT, const WideText& caption) {
            messages.push_back(WideToUtf8(caption) + "|" + WideToUtf8(text));
            return answer;
        };
        gMusicDialogs.ChooseFile = [this](bool save, const WideText& title, const WideText& filter,
                                          const WideText& ext, WideText& name) {
            titles.push_back(WideToUtf8(title));
            dialogs.push_back((save ? "save|" : "open|") + WideToUtf8(filter) + "|" + WideToUtf8(ext) + "|" +
                              WideToUtf8(name));
            if (chosen.empty())
                return false;
            name = WT(chosen);
            return true;
        };
        gMusicDialogs.PopupMenu = [this](HMENU menu, POINT at) {
            ++popup.shown;
            popup.at = at;
            popup.exportsEnabled.clear();
            for (int id : {kMenuMusicExportWav, kMenuMusicExportXwm, kMenuMusicExportMp3})
                popup.exportsEnabled.push_back(!(GetMenuState(menu, UINT(id), MF_BYCOMMAND) & MF_GRAYED));
        };
    }
    void TearDown() override
    {
        gSeams.MusicClose();
        window.reset();
        ResetAssetDialogs();
        ResetMusicDialogs();
        gToolRunFolderOverride = WideText();
        SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", nullptr);
    }
    static bool HaveDevice() { return waveOutGetNumDevs() > 0; }
    // The stand-in tool as xWMAEncode in a run folder of the test's own.
    void PutEncoder()
    {
        fs::path target = tools.Path() / "Tools" / "xWMAEncode.exe";
        fs::create_directories(target.parent_path());
        fs::copy_file(HostPath(ORV_TOOL_STANDIN_EXE), target, fs::copy_options::overwrite_existing);
        gToolRunFolderOverride = WT(tools.Path());
        SetEnvironmentVariableW(L"ORV_TOOL_LOG", (tools.Path() / "tool.log").wstring().c_str());
    }
    std::string ToolLog()
    {
        auto b = ReadAll(tools.Path() / "tool.log");
        return {b.begin(), b.end()};
    }

    std::unique_ptr<RunningOrvane> window;
    TempDir work;
    TempDir tools;
    TempDir files;
    std::vector<std::string> messages;
    std::vector<std::string> dialogs;
    std::vector<std::string> titles;
    fs::path chosen;
    int answer = IDNO - 1;
    Popup popup;
};

TEST_F(Music, ButtonWithNothingLoadedAsksThenShowsTheMenuWithoutExports)
{
    SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMusicButtonId, BN_CLICKED), LPARAM(gForm.MusicButton));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              " Music Play|\xE5\xA6\x82\xE6\x9E\x9C\xE6\x83\xB3\xE9\x80\x89\xE6\x8B\xA9\xE4\xB8\x80\xE4\xB8\xAA\xE9\x9F\xB3"
              "\xE4\xB9\x90\xE6\x96\x87\xE4\xBB\xB6\xE6\x9D\xA5\xE6\x92\xAD\xE6\x94\xBE\xEF\xBC\x8C\xE8\xAF\xB7\xE5\x9C\xA8"
              "\xE6\x8C\x89\xE9\x92\xAE\xE4\xB8\x8A\xE7\x82\xB9\xE5\x87\xBB\xE9\xBC\xA0\xE6\xA0\x87\xE5\x8F\xB3\xE9\x94\xAE"
              "\xE3\x80\x82\r\n\r\nIf you want to select a music file to play, click on the right mouse button.\r\n\r\n"
              "\xE6\x98\xAF\xEF\xBC\x9A\xE9\x80\x89\xE6\x8B\xA9\xE4\xB8\x80\xE4\xB8\xAA\xE9\x9F\xB3\xE4\xB9\x90\xE6\x96\x87"
              "\xE4\xBB\xB6\xE3\x80\x82\r\n\r\nYES: Select a music file");
    ASSERT_EQ(popup.shown, 1);
    EXPECT_EQ(popup.exportsEnabled, (std::vector<bool>{false, false, false}));
    RECT main{};
    GetWindowRect(gMainWindowHandle, &main);
    EXPECT_EQ(popup.at.y, main.top + 48);
    EXPECT_EQ(gMusicPlaying, 0);
    EXPECT_TRUE(dialogs.empty());

    // Yes opens the file dialog in the game's Data folder (none here: the run folder).
    answer = IDYES - 1;
    SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMusicButtonId, BN_CLICKED), LPARAM(gForm.MusicButton));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rfind("open|Game Music (WAV XWM MP3 OGG)|*.wav;*.xwm;*.mp3;*.ogg|All files|*.*|", 0), 0u);
    EXPECT_EQ(popup.shown, 1);
}

TEST_F(Music, MenuSeparatesPlayingFromTheExports)
{
    HMENU menu = MainMenuHandle(MainMenu::Music);
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(GetMenuItemID(menu, 0), UINT(kMenuMusicPlay));
    EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
    // A right click on the front canvas shows it, exports enabled once music is loaded.
    gMusicBytes = ShareWav(ToneWav());
    SendMessageW(gForm.MusicCanvas1, WM_RBUTTONDOWN, 0, 0);
    ASSERT_EQ(popup.shown, 1);
    EXPECT_EQ(popup.exportsEnabled, (std::vector<bool>{true, true, true}));
}

TEST_F(Music, GeneratedWavPlaysDrawsInTheAdvancedViewAndTheButtonStopsIt)
{
    if (!HaveDevice())
        GTEST_SKIP() << "no waveOut device (the test environment's null ALSA device is missing)";
    gSeams.MusicSetViewMode(0);
    const int before = gMusicFramesDrawn;
    ASSERT_EQ(PlayMusic(ToneWav(), true, {}, false), 1);
    EXPECT_EQ(gMusicPlayer.State(), MusicPlayer::kPlaying);
    // The device keeps the level as it can: newer wine versions give back each half one lower.
    const auto volume = std::uint32_t(SetMusicVolume(0x8000, true));
    EXPECT_NEAR(double(volume & 0xFFFF), 0x8000, 1) << std::hex << volume;
    EXPECT_NEAR(double(volume >> 16), 0x8000, 1) << std::hex << volume;
    EXPECT_TRUE(WaitFor([&] { return gMusicFramesDrawn > before + 2; }));

    gSeams.MusicSetViewMode(1);  // the easy view draws nothing
    // A refill made before the switch may still post its frame: once the next refill has begun,
    // that frame is posted, and drawn by the messages run.
    std::size_t at = gMusicPlayer.NextByte();
    EXPECT_TRUE(WaitFor([&] { return gMusicPlayer.NextByte() != at; }));
    Pump();
    const int easy = gMusicFramesDrawn;
    at = gMusicPlayer.NextByte();
    EXPECT_TRUE(WaitFor([&] { return gMusicPlayer.NextByte() != at; }));
    Pump();
    EXPECT_EQ(gMusicFramesDrawn, easy);

    SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMusicButtonId, BN_CLICKED), LPARAM(gForm.MusicButton));
    EXPECT_EQ(gMusicPlaying, 0);
    EXPECT_EQ(gMusicPlayer.State(), MusicPlayer::kClosed);
    EXPECT_TRUE(messages.empty());
    // Clicked again, the music it holds plays again.
    SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMusicButtonId, BN_CLICKED), LPARAM(gForm.MusicButton));
    EXPECT_EQ(gMusicPlaying, 1);
}

TEST_F(Music, RefusedWavKeepsItsBytesAndPlaysNothing)
{
    auto wav = ToneWav();
    wav[4] ^= 1;
    EXPECT_EQ(PlayMusic(wav, true, {}, false), 0);
    EXPECT_EQ(*gMusicBytes, wav);
    EXPECT_EQ(gMusicPlayer.State(), MusicPlayer::kClosed);
}

TEST_F(Music, FiveLeftClicksOnTheCanvasGiveModeOne)
{
    for (int i = 0; i < 5; ++i)
        SendMessageW(gForm.MusicCanvas1, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(gMusicDisplayMode, 1);
    EXPECT_EQ(gMusicPlayer.PlayMode(0, false), 1);
}

TEST_F(Music, MusicFilesOfEachKindPlay)
{
    if (!HaveDevice())
        GTEST_SKIP() << "no waveOut device";
    for (const char* name : {"tone.mp3", "tone.ogg", "tone-ima.wav"}) {
        SCOPED_TRACE(name);
        if (Fixture(name).empty() || !fs::exists(Fixture(name)))
            GTEST_SKIP() << name << " was not made";
        const WideText path = WT(Fixture(name));
        EXPECT_TRUE(PlayMusicFile(path, WideLower(WideExtension(path))));
        EXPECT_EQ(gMusicPlayer.State(), MusicPlayer::kPlaying);
        EXPECT_TRUE(ParseWav(*gMusicBytes).Ok());
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Music, DropsPlayTheLastFileWhenItIsMusic)
{
    if (!HaveDevice())
        GTEST_SKIP() << "no waveOut device";
    const fs::path wav = files.Write("a.wav", ToneWav());
    const fs::path txt = files.Write("b.txt", "text");
    gSeams.OnFilesDropped(3, 1, WT(wav), W(u"wav"));
    gSeams.OnFilesDropped(3, 2, WT(wav), W(u"WAV"));
    gSeams.OnFilesDropped(3, 3, WT(txt), W(u"txt"));
    EXPECT_EQ(gMusicPlaying, 0);
    gSeams.OnFilesDropped(2, 1, WT(txt), W(u"txt"));
    gSeams.OnFilesDropped(2, 2, WT(wav), W(u"WAV"));
    EXPECT_EQ(gMusicPlaying, 1);
}

TEST_F(Music, ApeIsNotPlayedAndSaysSo)
{
    const fs::path ape = files.Write("song.ape", "MAC \x96\x0f");
    EXPECT_FALSE(PlayMusicFile(WT(ape), W(u"ape")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("APE music files cannot be played."), std::string::npos);
    EXPECT_NE(messages[0].find("song.ape"), std::string::npos);
}

TEST_F(Music, AConverterRefusingPcmShowsItsFormats)
{
    struct Refusing : AudioConverter {
        std::string OutputFormat() const override { return "MPEG Layer-3"; }
        bool SelectOutputFormat(std::string_view) override { return false; }
        std::vector<std::string> OutputFormats() const override { return {"MPEG Layer-3", "IMA ADPCM"}; }
    } refusing;
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(ConvertToPcmWav(WT(files.Write("a.mp3", "x")), refusing, out));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Messages|+MPEG Layer-3+\r\n\r\nMPEG Layer-3\r\nIMA ADPCM\r\n");
    EXPECT_TRUE(ListAudioFormats(AudioConverter()).Str().starts_with(u"PCM\r\n"));
}

TEST_F(Music, XwmIsDecodedIntoAScratchFolderThatIsEmptiedAfter)
{
    const fs::path xwm = files.Write("song.xwm", "RIFF\x04\0\0\0XWMA");
    // Without the encoder: the message, nothing played.
    gToolRunFolderOverride = WT(tools.Path());
    EXPECT_FALSE(PlayMusicFile(WT(xwm), W(u"xwm")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("File not found!|", 0), 0u);
    // In the English UI the message is English only; in the Chinese one, Chinese only.
    EXPECT_TRUE(std::all_of(messages[0].begin(), messages[0].end(), [](char ch) { return (ch & 0x80) == 0; }))
        << messages[0];
    {
        testing_support::ProgramCodePageScope chinese(936);
        messages.clear();
        EXPECT_FALSE(PlayMusicFile(WT(xwm), W(u"xwm")));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].find("Did not find"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("xWMAEncode.exe"), std::string::npos) << messages[0];
    }
    messages.clear();

    PutEncoder();
    PlayMusicFile(WT(xwm), W(u"xwm"));
    const std::string log = ToolLog();
    EXPECT_NE(log.find(" -b 96000 "), std::string::npos) << log;
    EXPECT_NE(log.find("OrvTemp\\$"), std::string::npos) << log;
    // The decoded file is read and deleted.
    const std::size_t open = log.find("OrvTemp\\$");
    const std::size_t quote = log.rfind('"', open);
    const std::string folder = log.substr(quote + 1, log.find('\\', open + 9) - quote - 1);
    const fs::path dir(Utf8ToWide(folder, true).WStr());
    EXPECT_EQ(dir.parent_path(), work.Path() / "SkyrimOrvTemp");
    ASSERT_TRUE(fs::exists(dir)) << dir;
    EXPECT_TRUE(fs::is_empty(dir)) << dir;
}

// An XWM that cannot be decoded says why, in the UI language: the encoder's exit and its own
// words, an output that is no sound, no room for the temporary WAV. What played goes on.
TEST_F(Music, AnXwmTheEncoderCannotDecodeSaysWhyAndTheMusicPlaysOn)
{
    ASSERT_GE(gCurrentGame, 0);
    const std::vector<std::uint8_t> tone = ToneWav();
    if (HaveDevice()) {
        ASSERT_EQ(PlayMusic(tone, true, {}, false), 1);
    }
    PutEncoder();
    const fs::path xwm = files.Write("song.xwm", "RIFF\x04\0\0\0XWMA");
    std::string& workFolder = gGameTempFolders[std::size_t(gCurrentGame)];
    const std::string usableWork = workFolder;
    // A file where the work folder should be: no folder can be made under it.
    const std::string blockedWork = WideToCodePage(WT(files.Write("blocked", "a file") / "OrvTemp"), 0);
    struct Case {
        const wchar_t* behaviour;
        bool blocked;
        std::vector<std::u16string> english, chinese;
    } const cases[] = {
        {L"fail", false, {u"xWMAEncode.exe: the program ended with code 1", u"stand-in: the input cannot be read"},
         {u"xWMAEncode.exe: 程序结束，退出代码为 1", u"stand-in: the input cannot be read"}},
        {L"none", false, {u"xWMAEncode.exe: the encoder wrote nothing"}, {u"xWMAEncode.exe: 编码器没有写出任何内容"}},
        {L"ok", false, {u"The file is damaged"}, {u"文件已损坏"}},  // the stand-in's WAV holds no sound
        {L"ok", true, {u"no temporary file could be made in"}, {u"无法在 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fs::path(c.behaviour).string() + (c.blocked ? " blocked" : ""));
        SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", c.behaviour);
        workFolder = c.blocked ? blockedWork : usableWork;
        for (const bool chinese : {false, true}) {
            std::optional<testing_support::ProgramCodePageScope> language;
            if (chinese)
                language.emplace(936);
            messages.clear();
            EXPECT_FALSE(PlayMusicFile(WT(xwm), W(u"xwm")));
            ASSERT_EQ(messages.size(), 1u);
            const std::string& m = messages[0];
            const std::u16string head = chinese ? u"无法播放该音乐文件" : u"This music file cannot be played";
            EXPECT_NE(m.find(Utf8(head)), std::string::npos) << m;
            EXPECT_NE(m.find("song.xwm"), std::string::npos) << m;
            for (const std::u16string& s : chinese ? c.chinese : c.english)
                EXPECT_NE(m.find(Utf8(s)), std::string::npos) << Utf8(s) << "\n" << m;
        }
        EXPECT_EQ(*gMusicBytes, tone);
        if (HaveDevice()) {
            EXPECT_EQ(gMusicPlayer.State(), MusicPlayer::kPlaying);
        }
    }
    workFolder = usableWork;
}

TEST_F(Music, ExportsWriteTheMusicOrKeepWhatWasThere)
{
    gMusicBytes = ShareWav(ToneWav());
    chosen = files.Path() / "out.wav";
    RunMenuCommand(kMenuMusicExportWav);
    EXPECT_EQ(ReadAll(chosen), *gMusicBytes);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().rfind("save|Game Music (WAV)|*.wav|All files|*.*|wav|", 0), 0u);
    EXPECT_TRUE(dialogs.back().ends_with("*.wav")) << dialogs.back();
    EXPECT_TRUE(messages.empty());

    // The encoder fails: the existing file stays and the user is told once.
    PutEncoder();
    chosen = files.Write("old.xwm", "old");
    SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", L"fail");
    RunMenuCommand(kMenuMusicExportXwm);
    EXPECT_EQ(ReadAll(chosen), testing_support::Bytes("old"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("old.xwm"), std::string::npos);
    // The next suggestion is in the folder of the last file.
    EXPECT_NE(dialogs.back().find("|xwm|"), std::string::npos);
    EXPECT_NE(dialogs.back().find("out.xwm"), std::string::npos) << dialogs.back();

    // MP3: wine's codec only decodes, so the export says it cannot and keeps the file.
    messages.clear();
    chosen = files.Write("old.mp3", "old");
    RunMenuCommand(kMenuMusicExportMp3);
    if (ReadAll(chosen) == testing_support::Bytes("old")) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("old.mp3"), std::string::npos);
        EXPECT_NE(messages[0].find("MP3 encoder"), std::string::npos);
    }
}

// Chosen with "Play music files", a track of exactly 72 buffers starts again like one of
// 72.5; a stop by the button ends the state and clears the display.
TEST_F(Music, TracksOfWholeAndPartBuffersBothLoopAndTheButtonClearsTheDisplay)
{
    if (!HaveDevice())
        GTEST_SKIP() << "no waveOut device";
    gSeams.MusicSetViewMode(0);
    for (const std::size_t frames : {std::size_t(72 * 2450), std::size_t(72 * 2450 + 1225)}) {
        SCOPED_TRACE(frames);
        chosen = files.Write("track" + std::to_string(frames) + ".wav", ToneFrames(frames));
        RunMenuCommand(kMenuMusicPlay);
        ASSERT_EQ(gMusicPlaying, 1);
        ASSERT_EQ(gMusicPlayer.BufferSize(), 9800u);
        const std::size_t size = frames * 4;
        // Near the end, then back at the start, still playing.
        EXPECT_TRUE(WaitLong([&] { return gMusicPlayer.NextByte() > size - 9800; }));
        EXPECT_TRUE(WaitLong([&] { return gMusicPlayer.NextByte() <= 2 * 9800 + 1; }));
        EXPECT_EQ(gMusicPlayer.State(), MusicPlayer::kPlaying);
        EXPECT_EQ(gMusicPlaying, 1);
        EXPECT_TRUE(WaitLong([&] { return gMusicPlayer.NextByte() > 3 * 9800; }));
        EXPECT_TRUE(WaitLong([] { return DrawnPixels() > 0; }));

        SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMusicButtonId, BN_CLICKED), LPARAM(gForm.MusicButton));
        EXPECT_EQ(gMusicPlaying, 0);
        EXPECT_EQ(gMusicPlayer.State(), MusicPlayer::kClosed);
        for (int i = 0; i < 20; ++i) {
            Pump();
            Sleep(2);
        }
        UpdateWindow(gForm.MusicCanvas1);
        EXPECT_EQ(DrawnPixels(), 0);
    }
    EXPECT_TRUE(messages.empty());
}

// A sound shorter than its two buffers plays once; then the window knows it stopped, so the
// next click on the button plays it again instead of only stopping.
TEST_F(Music, ASoundThatPlaysOutStopsTheNoteAndTheNextClickPlaysAgain)
{
    if (!HaveDevice())
        GTEST_SKIP() << "no waveOut device";
    ASSERT_EQ(PlayMusic(ToneFrames(3000), true, {}, false), 1);
    EXPECT_TRUE(WaitLong([] { return gMusicPlaying == 0; }));
    EXPECT_EQ(gMusicPlayer.State(), MusicPlayer::kClosed);
    for (int i = 0; i < 3; ++i)
        OnMusicAnimationTimer();
    EXPECT_EQ(MusicNotePosition().x, 2);
    EXPECT_EQ(MusicNotePosition().y, 2);
    SendMessageW(gMainWindowHandle, WM_COMMAND, MAKEWPARAM(kMusicButtonId, BN_CLICKED), LPARAM(gForm.MusicButton));
    EXPECT_EQ(gMusicPlaying, 1);
}

// Files that cannot be played say so and why, in the UI language; what played goes on.
TEST_F(Music, UnplayableFilesSayWhyAndLeaveTheMusicPlaying)
{
    const std::vector<std::uint8_t> tone = ToneWav();
    if (HaveDevice()) {
        ASSERT_EQ(PlayMusic(tone, true, {}, false), 1);
    }
    std::string wma = std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    wma.append(200, '\0');
    // Cut in its headers: oggenc's tone, or a first page by hand when that was not made.
    std::string ogg = std::string("OggS\0\x02", 6) + std::string(20, '\0') + "\x01\x1E\x01vorbis";
    if (fs::exists(Fixture("tone.ogg"))) {
        const auto whole = ReadAll(Fixture("tone.ogg"));
        ogg.assign(whole.begin(), whole.begin() + 200);
    }
    std::string oddFormat(tone.begin(), tone.end());
    oddFormat[20] = '\x34';
    oddFormat[21] = '\x12';
    struct Case {
        const char* file;
        std::string bytes;
        const char* english;
        const char* chinese;  // UTF-8
    } const cases[] = {
        {"song.wma", wma, "WMA music files are not read.", "\xE4\xB8\x8D\xE6\x94\xAF\xE6\x8C\x81\xE8\xAF\xBB\xE5\x8F\x96 WMA"},
        {"notes.mp3", "These are the lyrics, not the song.\r\n", "It is not a sound file",
         "\xE5\xAE\x83\xE4\xB8\x8D\xE6\x98\xAF\xE5\xA3\xB0\xE9\x9F\xB3\xE6\x96\x87\xE4\xBB\xB6"},
        {"cut.ogg", ogg, "The file is damaged", "\xE6\x96\x87\xE4\xBB\xB6\xE5\xB7\xB2\xE6\x8D\x9F\xE5\x9D\x8F"},
        // A WAV cut short, and text under a WAV name.
        {"cut.wav", std::string(tone.begin(), tone.begin() + 1000), "The file is damaged",
         "\xE6\x96\x87\xE4\xBB\xB6\xE5\xB7\xB2\xE6\x8D\x9F\xE5\x9D\x8F"},
        {"lyrics.wav", "These are the lyrics, not the song.\r\n", "It is not a sound file",
         "\xE5\xAE\x83\xE4\xB8\x8D\xE6\x98\xAF\xE5\xA3\xB0\xE9\x9F\xB3\xE6\x96\x87\xE4\xBB\xB6"},
        // A whole WAV in a format no device plays (a tag no codec knows).
        {"odd.wav", oddFormat, "No sound device of the system plays its sound format",
         "\xE5\xA3\xB0\xE9\x9F\xB3\xE8\xAE\xBE\xE5\xA4\x87"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        chosen = files.Write(c.file, c.bytes);
        for (const bool chinese : {false, true}) {
            std::optional<testing_support::ProgramCodePageScope> language;
            if (chinese)
                language.emplace(936);
            messages.clear();
            RunMenuCommand(kMenuMusicPlay);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(c.file), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find(chinese ? c.chinese : c.english), std::string::npos) << messages[0];
            if (!chinese) {
                EXPECT_TRUE(std::all_of(messages[0].begin(), messages[0].end(), [](char ch) { return (ch & 0x80) == 0; }))
                    << messages[0];
            }
        }
        EXPECT_EQ(*gMusicBytes, tone);
        if (HaveDevice()) {
            EXPECT_EQ(gMusicPlaying, 1);
            EXPECT_EQ(gMusicPlayer.State(), MusicPlayer::kPlaying);
        }
    }
}

// "Export MP3" takes any WAV the player holds: ADPCM, 8-bit and 24-bit extensible PCM are made
// 16-bit PCM first, so what fails is only the encoder (wine has none); a format no codec
// reads says that. Each failure is said in the UI language.
TEST_F(Music, Mp3ExportConvertsOtherWavFormatsFirstAndSaysWhatIsWrong)
{
    std::vector<std::uint8_t> samples24;
    for (int i = 0; i < 4800; ++i)
        samples24.insert(samples24.end(), {0x11, std::uint8_t(i), std::uint8_t(i >> 8), 0x22, std::uint8_t(i), 0x80});
    auto unknown = ToneWav();
    unknown[20] = 0x34;  // format tag 0x1234
    unknown[21] = 0x12;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> wav;
        bool convertible;
    };
    std::vector<Case> cases = {
        {"24-bit extensible PCM", music_fixture::ExtensiblePcmWav(2, 48000, 24, samples24), true},
        {"unknown format", unknown, false},
    };
    if (fs::exists(Fixture("tone-ima.wav")))
        cases.push_back({"IMA ADPCM", ReadAll(Fixture("tone-ima.wav")), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MusicDecode pcm = ToPcm16Wav(c.wav);
        EXPECT_EQ(pcm.Ok(), c.convertible);
        if (pcm.Ok()) {
            EXPECT_EQ(ParseWav(pcm.wav).format.formatTag, 1);
            EXPECT_EQ(ParseWav(pcm.wav).format.bitsPerSample, 16);
        }
        for (const bool chinese : {false, true}) {
            std::optional<testing_support::ProgramCodePageScope> language;
            if (chinese)
                language.emplace(936);
            gMusicBytes = ShareWav(c.wav);
            messages.clear();
            chosen = files.Path() / "export.mp3";
            fs::remove(chosen);
            RunMenuCommand(kMenuMusicExportMp3);
            ASSERT_FALSE(titles.empty());
            EXPECT_EQ(titles.back(), "Export MP3");
            if (fs::exists(chosen)) {
                EXPECT_TRUE(c.convertible);
                EXPECT_TRUE(messages.empty());
                continue;
            }
            ASSERT_EQ(messages.size(), 1u);
            const std::string& m = messages[0];
            EXPECT_NE(m.find("export.mp3"), std::string::npos);
            const std::vector<std::string> said =
                !chinese ? (c.convertible ? std::vector<std::string>{"Failed: ", "No MP3 encoder"}
                                          : std::vector<std::string>{"Failed: ", "16-bit PCM",
                                                                     "No codec of the system reads its sound format"})
                : c.convertible ? std::vector<std::string>{Utf8(u"失败："), Utf8(u"系统中没有能写入它的 MP3 编码器")}
                                : std::vector<std::string>{Utf8(u"失败："), Utf8(u"16 位 PCM"),
                                                           Utf8(u"系统中没有能读取其声音格式的解码器")};
            for (const std::string& s : said)
                EXPECT_NE(m.find(s), std::string::npos) << s << "\n" << m;
            if (chinese) {
                for (const char* english : {"Failed", "encoder", "codec"})
                    EXPECT_EQ(m.find(english), std::string::npos) << m;
            }
        }
    }
    // Each export's dialog has its own title; the play dialog keeps "Play Game Music".
    gMusicBytes = ShareWav(ToneWav());
    chosen.clear();
    RunMenuCommand(kMenuMusicExportWav);
    RunMenuCommand(kMenuMusicExportXwm);
    RunMenuCommand(kMenuMusicPlay);
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(titles.end() - 3, titles.end()),
              (std::vector<std::string>{"Export WAV", "Export XWM", "Play Game Music"}));
}

TEST_F(Music, TheNoteWandersInItsSquareOnlyWhileMusicPlays)
{
    gMusicPlaying = 1;
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 40; ++i) {
        OnMusicAnimationTimer();
        const POINT p = MusicNotePosition();
        EXPECT_TRUE(p.x >= 0 && p.x <= 4 && p.y >= 0 && p.y <= 4) << p.x << "," << p.y;
        seen.insert({p.x, p.y});
    }
    EXPECT_GT(seen.size(), 4u);
    gMusicPlaying = 0;
    OnMusicAnimationTimer();
    EXPECT_EQ(MusicNotePosition().x, 2);
    EXPECT_EQ(MusicNotePosition().y, 2);
}

} // namespace
