// The launcher, the tool search and the sound encoder, with the stand-in tool copied under
// the tools' names into a scratch run folder.
#include "orvane/assets/AssetDialogs.h"
#include "orvane/assets/Converters.h"
#include "orvane/assets/OutsideTools.h"

#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

// Turns UTF-8 literals, including the non-ASCII file names below, into the wide form that the file
// system and the expectations compare against.
std::wstring Wide(std::string_view utf8) { return Utf8ToWide(utf8, true).WStr(); }
// Wraps a path's wide form as the WideText that the tool functions take.
WideText WT(const fs::path& p) { return WideText::FromWide(p.wstring(), true); }

// A run folder with stand-ins under the names given, a log file the stand-ins append their
// command lines to, and the messages the code would show.
class Tools : public ::testing::Test {
protected:
    // Each test gets its own scratch run folder. The globals cleared here would otherwise let a
    // path found in an earlier test, or set on the machine, be found before the copies this test
    // puts in place.
    void SetUp() override
    {
        // FindExternalTool and FindTexconv then search this folder and its Tools subfolder instead
        // of the program's own.
        gToolRunFolderOverride = WT(run.Path());
        gExeFiles.clear();
        gNifViewerPath.clear();
        gDdsViewerPath.clear();
        log = run.Path() / "tool.log";
        // The test tool appends each command line it gets to this file; it learns the file's name
        // from the environment of the run started for it.
        SetEnvironmentVariableW(L"ORV_TOOL_LOG", log.wstring().c_str());
        // Removing the variable gives each test the tool's default behaviour until Behave sets
        // another.
        SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", nullptr);
        // Records every message as "caption|text" instead of showing a dialog, so tests can count
        // and search them; the hook returns 0 to its caller.
        gAssetDialogs.Message = [this](const WideText& text, UINT, const WideText& caption) {
            messages.push_back(WideToUtf8(caption) + "|" + WideToUtf8(text));
            return 0;
        };
    }
    void TearDown() override
    {
        ResetAssetDialogs();
        gToolRunFolderOverride = WideText();
        SetEnvironmentVariableW(L"ORV_TOOL_LOG", nullptr);
        SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", nullptr);
        // Tests shorten the converter limit so hung runs end quickly; here it goes back to two
        // minutes.
        gConverterTimeLimitMs = 2 * 60 * 1000;
    }
    // Copies the test tool under a relative name given in UTF-8 with forward slashes.
    // make_preferred turns the slashes into backslashes, so the returned path compares equal to
    // what the searches return. Existing copies are overwritten, so the same name may be put
    // twice.
    fs::path Put(const std::string& relative)
    {
        fs::path target = (run.Path() / fs::path(Wide(relative))).make_preferred();
        fs::create_directories(target.parent_path());
        fs::copy_file(testing_support::HostPath(ORV_TOOL_STANDIN_EXE), target, fs::copy_options::overwrite_existing);
        return target;
    }
    std::vector<std::string> LogLines()
    {
        // When no run has written the log yet, the stream fails to open and the result is empty.
        std::ifstream in(log, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Sets how the tool behaves on its next runs, such as "fail" or "hang"; the value is read from
    // the environment of the process started afterwards.
    static void Behave(const wchar_t* behaviour) { SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", behaviour); }

    TempDir run;
    fs::path log;
    std::vector<std::string> messages;
};

TEST_F(Tools, EveryTextReachesTheProgramAsOneArgument)
{
    // The path is passed to RunToolHidden directly, so the search plays no part here.
    fs::path tool = Put("Tools/NifSkope.exe");
    const std::vector<std::string> texts = {
        "C:\\Games\\Sky rim\\a.nif",      // blanks
        "C:\\odd \"quoted\" name.nif",    // quotes
        "C:\\folder with blank\\",        // a final backslash
        "C:\\\xE6\xB8\xB8\xE6\x88\x8F\\\xE6\xA8\xA1\xE5\x9E\x8B.nif",  // 游戏\模型.nif
        "-ft",
    };
    std::vector<WideText> args;
    for (const std::string& t : texts)
        args.push_back(Utf8ToWide(t, true));
    // A 20 s limit keeps a stuck run from stalling the whole test.
    ToolRun r = RunToolHidden(WT(tool), args, 20000);
    // The reason is narrowed one wchar_t at a time, which prints ASCII reasons readably.
    ASSERT_TRUE(r.Succeeded()) << std::string(r.reason.begin(), r.reason.end());
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    // Split the logged line the way the program's runtime does.
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(Utf8ToWide(lines[0], true).WStr().c_str(), &count);
    // The count is one more than the texts, because argv[0] is the program path.
    ASSERT_EQ(count, int(texts.size()) + 1);
    EXPECT_EQ(std::wstring(argv[0]), tool.wstring());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(std::wstring(argv[i + 1]), Wide(texts[i])) << i;
    // CommandLineToArgvW allocates the whole array as one block, which LocalFree releases.
    LocalFree(argv);
    EXPECT_NE(lines[0].find(" -ft"), std::string::npos);  // options go unquoted
}

TEST_F(Tools, AFailedOrHungRunIsTold)
{
    fs::path tool = Put("Tools/texconv.exe");
    Behave(L"fail");
    // The "fail" behaviour starts normally and ends with exit code 1, so started is true while
    // Succeeded is false.
    ToolRun failed = RunToolHidden(WT(tool), {W(u"x")}, 20000);
    EXPECT_TRUE(failed.started);
    EXPECT_FALSE(failed.Succeeded());
    EXPECT_EQ(failed.exitCode, 1u);

    // Nothing was put under this name, so no process is created and only a reason comes back.
    ToolRun missing = RunToolHidden(WT(run.Path() / "absent.exe"), {}, 20000);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.reason.empty());

    // At the limit the tool and the child it started are both ended. The limit leaves the
    // tool time to start its child on an emulated, busy machine.
    Behave(L"hang");
    // Measured so that a run waiting far past the 10 s limit fails the test; 40 s leaves room for
    // a slow machine.
    ULONGLONG start = GetTickCount64();
    ToolRun hung = RunToolHidden(WT(tool), {W(u"x")}, 10000);
    EXPECT_TRUE(hung.timedOut);
    EXPECT_FALSE(hung.Succeeded());
    EXPECT_LT(GetTickCount64() - start, 40000u);
    std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 1u);
    DWORD child = 0;
    // The hanging tool logs its child's process id as "child <id>"; the loop keeps the last such
    // line.
    for (const std::string& l : lines)
        if (l.rfind("child ", 0) == 0)
            child = DWORD(std::stoul(l.substr(6)));
    ASSERT_NE(child, 0u);
    // If the child is already gone, OpenProcess fails and there is nothing to wait for; otherwise
    // the child must end within 20 s.
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, child);
    if (h) {
        EXPECT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
        CloseHandle(h);
    }
}

TEST_F(Tools, SearchTakesToolsFirstAndExactNames)
{
    // With nothing put yet, the empty run folder yields no tool.
    EXPECT_TRUE(FindExternalTool("dds").IsEmptyStorage());
    fs::path beside = Put("Glimra.exe");
    EXPECT_EQ(FindExternalTool("dds").WStr(), beside.wstring());
    fs::path inTools = Put("Tools/Glimra.exe");
    EXPECT_EQ(FindExternalTool("dds").WStr(), inTools.wstring());
    // A configured viewer that no longer exists does not stop the search.
    gDdsViewerPath = WideToCodePage(WT(run.Path() / "gone.exe"), 0);
    // The configured path, kept as code-page text, names a file that was never created.
    EXPECT_EQ(FindExternalTool("dds").WStr(), inTools.wstring());

    // Collected programs count by their exact file name only.
    fs::path wrongCase = Put("sub/nifskope.exe");
    // The collected programs hold only a lower-case copy, which differs from the searched name by
    // case and so is skipped.
    gExeFiles = {WT(wrongCase)};
    EXPECT_TRUE(FindExternalTool("nif").IsEmptyStorage());
    fs::path right = Put("sub2/NifSkope.exe");
    // Once a copy with the exact name is collected, it is found.
    gExeFiles.push_back(WT(right));
    EXPECT_EQ(FindExternalTool("nif").WStr(), right.wstring());

    struct Case {
        const char* kind;
        const char* file;
    } const cases[] = {{"xwm", "Tools/xWMAEncode.exe"}, {"bsa", "Marlune.exe"}, {"ba2", "Tools/Kestrin.exe"}};
    for (const Case& c : cases) {
        fs::path p = Put(c.file);
        EXPECT_EQ(FindExternalTool(c.kind).WStr(), p.wstring()) << c.kind;
    }
    // Kinds match only in exact case, and an unknown kind finds nothing even with tools present.
    EXPECT_TRUE(FindExternalTool("XWM").IsEmptyStorage());
    EXPECT_TRUE(FindExternalTool("tga").IsEmptyStorage());
}

TEST_F(Tools, EncoderResultReplacesTheTargetOnlyWhenGood)
{
    fs::path in = run.Path() / "in.wav";
    std::ofstream(in, std::ios::binary) << "RIFF....WAVEfmt ";
    // The target's folder, whose name has a blank and a non-ASCII character, does not exist yet; a
    // later successful encode leaves the file in it.
    fs::path out = run.Path() / fs::path(Wide("\xE9\x9F\xB3 out")) / "music.xwm";  // 音 out
    std::wstring reason;

    // No encoder: the message, and nothing written.
    EXPECT_FALSE(EncodeXwma(WT(in), WT(out), &reason));
    // The missing encoder is reported once through the message hook, caption first.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("File not found!|", 0), 0u);
    EXPECT_NE(messages[0].find("Did not find xWMAEncode.exe!"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));

    // With the encoder in Tools\, the search finds it and the same call succeeds.
    Put("Tools/xWMAEncode.exe");
    ASSERT_TRUE(EncodeXwma(WT(in), WT(out), &reason));
    EXPECT_TRUE(IsRiffOfForm(WT(out), "XWMA"));
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    // The logged line must hold the bitrate option and the quoted input, followed by a further
    // quoted argument.
    EXPECT_NE(lines[0].find(" -b 96000 \"" + WideToUtf8(WT(in)) + "\" \""), std::string::npos) << lines[0];

    // Each failure leaves the earlier result as it was and no scratch file behind.
    const std::vector<std::uint8_t> before = testing_support::ReadAll(out);
    // The earlier result is kept above for comparison; 1.5 s makes the "hang" case end quickly
    // instead of after two minutes.
    gConverterTimeLimitMs = 1500;
    for (const wchar_t* b : {L"fail", L"empty", L"none", L"hang"}) {
        Behave(b);
        reason.clear();
        // fs::path turns the wide behaviour name into narrow text for the failure output.
        EXPECT_FALSE(EncodeXwma(WT(in), WT(out), &reason)) << fs::path(b).string();
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(testing_support::ReadAll(out), before);
    }
    // Only the earlier result may remain in the target folder, with no scratch file left by the
    // failed runs.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(out.parent_path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

// Texture conversions write their scratch output under a work folder of the test's own.
class TextureTools : public Tools {
protected:
    void SetUp() override
    {
        Tools::SetUp();
        // A converter path remembered by an earlier test would skip the search that these tests
        // check.
        gTexconvPath = WideText();
        savedGame = gCurrentGame;
        savedTemp = gGameTempFolders;
        // Game 0 with a single temp folder entry puts the conversions' work folder under the
        // scratch run folder; TearDown restores the saved values.
        gCurrentGame = 0;
        gGameTempFolders.assign(1, WideToCodePage(WT(run.Path() / "work"), 0));
    }
    void TearDown() override
    {
        gCurrentGame = savedGame;
        gGameTempFolders = savedTemp;
        gTexconvPath = WideText();
        Tools::TearDown();
    }
    fs::path Write(const std::string& relative, const std::string& bytes)
    {
        fs::path p = (run.Path() / fs::path(Wide(relative))).make_preferred();
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path PutConverter()
    {
        fs::path target = run.Path() / "Tools" / kTextureConverterName;
        fs::create_directories(target.parent_path());
        fs::copy_file(testing_support::HostPath(ORV_TEXTURE_CONVERTER_EXE), target,
                      fs::copy_options::overwrite_existing);
        return target;
    }
    // Counts regular files at any depth, so scratch files left in subfolders are counted too.
    std::size_t FilesIn(const fs::path& folder)
    {
        std::size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            n += e.is_regular_file();
        return n;
    }

    int savedGame = -1;
    std::vector<std::string> savedTemp;
};

// Turns byte vectors into text for comparing signatures and searching error output.
std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The DDS header of a DX10 texture (BC7), no pixels needed to be refused.
std::string Dx10Dds()
{
    // Every byte not set below stays zero.
    std::string b(148, '\0');
    std::memcpy(b.data(), "DDS ", 4);
    b[4] = 124;
    b[76] = 32;
    b[80] = 4;
    std::memcpy(b.data() + 84, "DX10", 4);
    b[128] = 98;  // BC7
    b[132] = 3;   // two-dimensional
    return b;
}

TEST_F(TextureTools, TexconvIsFoundInToolsThenBesideThenAnywhereBelowIgnoringCase)
{
    WideText found;
    EXPECT_FALSE(FindTexconv(W(u"texconv.exe"), found));
    // Names that only begin like the converter's, with a different or an added extension, are not
    // taken.
    Put("Tools/TexConv.txt");
    Put("texconv.exe.bak");
    EXPECT_FALSE(FindTexconv(W(u"texconv.exe"), found));

    // A copy two folders deep is found even with its upper-case name, since this search ignores
    // case.
    fs::path deep = Put("a/b/TEXCONV.EXE");
    ASSERT_TRUE(FindTexconv(W(u"texconv.exe"), found));
    EXPECT_EQ(found.WStr(), deep.wstring());
    // A copy directly in the run folder wins over the deep one.
    fs::path beside = Put("texconv.exe");
    ASSERT_TRUE(FindTexconv(W(u"texconv.exe"), found));
    EXPECT_EQ(found.WStr(), beside.wstring());
    fs::path inTools = Put("Tools/texconv.exe");
    ASSERT_TRUE(FindTexconv(W(u"texconv.exe"), found));
    EXPECT_EQ(found.WStr(), inTools.wstring());
}

TEST_F(TextureTools, TexconvGetsEveryPathWholeAndEachFailureLeavesTheTargetAlone)
{
    fs::path tool = Put("Tools/texconv.exe");
    // The input and output paths carry blanks and non-ASCII names, and the output folder does not
    // exist yet.
    fs::path in = Write("\xE7\xBA\xB9 \xE7\x90\x86/\xE5\x9B\xBE 1.dds", "DDS texture");  // 纹 理/图 1.dds
    fs::path out = run.Path() / fs::path(Wide("\xE5\xAF\xBC \xE5\x87\xBA")) / "shown.png";     // 导 出
    ASSERT_TRUE(ConvertTexture(WT(in), W(u"PNG"), WT(out)));
    EXPECT_TRUE(messages.empty());
    // The output must start with the standard PNG signature.
    EXPECT_EQ(Text(testing_support::ReadAll(out)).substr(0, 8), "\x89PNG\r\n\x1a\n");

    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(Utf8ToWide(lines[0], true).WStr().c_str(), &count);
    // The six entries are the program, -ft, the format, the input, -o and the output folder.
    ASSERT_EQ(count, 6);
    EXPECT_EQ(std::wstring(argv[0]), tool.wstring());
    EXPECT_EQ(std::wstring(argv[1]), L"-ft");
    EXPECT_EQ(std::wstring(argv[2]), L"PNG");
    EXPECT_EQ(std::wstring(argv[3]), in.wstring());
    EXPECT_EQ(std::wstring(argv[4]), L"-o");
    // The converter writes into a scratch folder rather than the target's folder; it must lie in
    // the fixture's work folder and have a name beginning with "$_".
    const fs::path folder = argv[5];
    LocalFree(argv);
    EXPECT_EQ(folder.parent_path(), run.Path() / "work");
    EXPECT_EQ(folder.filename().wstring().substr(0, 2), L"$_");
    EXPECT_FALSE(fs::exists(folder / "\xE5\x9B\xBE 1.png")) << "the converted file is moved, not left behind";

    // A target that exists keeps its bytes; one that did not stays absent. One message each,
    // naming the target.
    const fs::path absent = out.parent_path() / "never.png";
    // Kept to compare with after the failing runs.
    const std::vector<std::uint8_t> before = testing_support::ReadAll(out);
    // 1.5 s lets the "hang" case end quickly.
    gConverterTimeLimitMs = 1500;
    for (const wchar_t* b : {L"fail", L"empty", L"none", L"hang"}) {
        Behave(b);
        // Each behaviour is tried on an existing target and on one that was never created.
        for (const fs::path& target : {out, absent}) {
            messages.clear();
            std::wstring reason;
            EXPECT_FALSE(ConvertTexture(WT(in), W(u"PNG"), WT(target), &reason)) << fs::path(b).string();
            EXPECT_FALSE(reason.empty());
            ASSERT_EQ(messages.size(), 1u) << fs::path(b).string();
            // The single message names the target rather than a scratch file.
            EXPECT_NE(messages[0].find("Failed: " + WideToUtf8(WT(target))), std::string::npos) << messages[0];
        }
        EXPECT_EQ(testing_support::ReadAll(out), before) << fs::path(b).string();
        EXPECT_FALSE(fs::exists(absent)) << fs::path(b).string();
    }
    // Only shown.png remains: never.png was never created and no scratch file stayed behind.
    EXPECT_EQ(FilesIn(out.parent_path()), 1u) << "no scratch file left beside the target";
}

TEST_F(TextureTools, WithoutTexconvOurConverterMakesAPngOfARealTexture)
{
    ORV_REQUIRE_REALDATA("pyffi/test.dds");
    // Only the project's converter is present, so ConvertTexture has to use it.
    PutConverter();
    fs::path in = run.Path() / fs::path(Wide("\xE8\xB4\xB4 \xE5\x9B\xBE")) / "test.dds";  // 贴 图
    fs::create_directories(in.parent_path());
    fs::copy_file(testing_support::RealDataDir() / "pyffi/test.dds", in);
    fs::path out = run.Path() / "out folder" / "test.png";

    ASSERT_TRUE(ConvertTexture(WT(in), W(u"PNG"), WT(out))) << (messages.empty() ? "" : messages[0]);
    std::vector<std::uint8_t> png = testing_support::ReadAll(out);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(Text(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Bytes 16 to 23 of a PNG hold the width and height as big-endian numbers, so bytes 19 and 23
    // are their low bytes, here 60 and 20.
    EXPECT_EQ(png[19], 60);  // the texture's own 60 x 20
    EXPECT_EQ(png[23], 20);
    // After the search, the converter's path is remembered in gTexconvPath.
    EXPECT_EQ(gTexconvPath.WStr(), (run.Path() / "Tools" / kTextureConverterName).wstring());
    // Nothing is written out to be run: the work folder holds no program.
    for (const auto& e : fs::recursive_directory_iterator(run.Path() / "work"))
        EXPECT_NE(e.path().extension(), ".exe") << e.path();

    // A DX10 texture is refused and the target stays as it was.
    fs::path bc7 = Write("bc7.dds", Dx10Dds());
    const std::vector<std::uint8_t> before = testing_support::ReadAll(out);
    // The DX10 header is refused, and the failure reaches the user as exactly one message.
    EXPECT_FALSE(ConvertTexture(WT(bc7), W(u"PNG"), WT(out)));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Failed: " + WideToUtf8(WT(out))), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("TextureConverter.exe"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("DX10 texture"), std::string::npos) << "the converter's own reason: " << messages[0];
    EXPECT_EQ(testing_support::ReadAll(out), before);
}

// Our converter's own answers: exit 0 with the file, or exit 1 with the reason on stderr.
TEST_F(TextureTools, OurConverterEndsWithOneAndSaysWhyOnItsErrorOutput)
{
    fs::path converter = PutConverter();
    fs::path folder = run.Path() / "o";
    fs::create_directories(folder);
    fs::path bc7 = Write("bc7.dds", Dx10Dds());
    fs::path text = Write("notes.dds", "no picture here");
    // Each case pairs arguments with words the error output must contain: a DX10 reason, the name
    // of a file with no picture, an unreadable file, an unknown format, a missing folder, a
    // missing -o and an unknown option.
    struct Case {
        std::vector<std::wstring> args;
        const char* says;
    } const cases[] = {
        {{L"-ft", L"PNG", bc7.wstring(), L"-o", folder.wstring()}, "a DX10 texture in the format BC7 (DXGI 98)"},
        {{L"-ft", L"PNG", text.wstring(), L"-o", folder.wstring()}, "notes.dds"},
        {{L"-ft", L"PNG", (run.Path() / "absent.dds").wstring(), L"-o", folder.wstring()}, "cannot be read"},
        {{L"-ft", L"XYZ", bc7.wstring(), L"-o", folder.wstring()}, "XYZ"},
        {{L"-ft", L"PNG", text.wstring(), L"-o", (run.Path() / "nowhere").wstring()}, "no such folder"},
        {{L"-ft", L"PNG", bc7.wstring()}, "usage"},
        {{L"-ft", L"PNG", L"-y", bc7.wstring(), L"-o", folder.wstring()}, "-y"},
    };
    int n = 0;
    for (const Case& c : cases) {
        fs::path err = run.Path() / ("stderr" + std::to_string(++n) + ".txt");
        // The handle must be inheritable, and the process is created with inheritance on, so the
        // converter can write its error output into this file.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE h = CreateFileW(err.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.says << " " << GetLastError();
        std::vector<WideText> args;
        for (const std::wstring& a : c.args)
            args.push_back(WideText::FromWide(a, true));
        std::wstring line = ToolCommandLine(WT(converter), args);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Only the error handle is set, so the converter gets no standard input or output.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = h;
        PROCESS_INFORMATION process{};
        // CreateProcessW may write into the command line, so it is given the string's own buffer.
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &startup, &process));
        // The parent closes its copy at once; the child's inherited copy keeps the file open until
        // the child exits.
        CloseHandle(h);
        ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // Every case is a refusal: exit code 1 with the expected words in the error output.
        EXPECT_EQ(code, 1u) << c.says;
        EXPECT_NE(Text(testing_support::ReadAll(err)).find(c.says), std::string::npos)
            << c.says << ": " << Text(testing_support::ReadAll(err));
    }
    // No case wrote anything into the output folder.
    EXPECT_EQ(FilesIn(folder), 0u);
}

} // namespace
