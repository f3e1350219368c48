// The launcher, the tool search and the sound encoder, with the stand-in tool copied under
// the tools' names into a scratch run folder.
#include "orvane/assets/AssetDialogs.h"
#include "orvane/assets/Converters.h"
#include "orvane/assets/OutsideTools.h"

#include "core/testing/TestSupport.h"
#include "core/text/CodePage.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

std::wstring Wide(std::string_view utf8) { return Utf8ToWide(utf8, true).WStr(); }
WideText WT(const fs::path& p) { return WideText::FromWide(p.wstring(), true); }

// A run folder with stand-ins under the names given, a log file the stand-ins append their
// command lines to, and the messages the code would show.
class Tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        gToolRunFolderOverride = WT(run.Path());
        gExeFiles.clear();
        gNifViewerPath.clear();
        gDdsViewerPath.clear();
        log = run.Path() / "tool.log";
        SetEnvironmentVariableW(L"ORV_TOOL_LOG", log.wstring().c_str());
        SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", nullptr);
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
        gConverterTimeLimitMs = 2 * 60 * 1000;
    }
    fs::path Put(const std::string& relative)
    {
        fs::path target = (run.Path() / fs::path(Wide(relative))).make_preferred();
        fs::create_directories(target.parent_path());
        fs::copy_file(testing_support::HostPath(ORV_TOOL_STANDIN_EXE), target, fs::copy_options::overwrite_existing);
        return target;
    }
    std::vector<std::string> LogLines()
    {
        std::ifstream in(log, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static void Behave(const wchar_t* behaviour) { SetEnvironmentVariableW(L"ORV_TOOL_BEHAVIOUR", behaviour); }

    TempDir run;
    fs::path log;
    std::vector<std::string> messages;
};

TEST_F(Tools, EveryTextReachesTheProgramAsOneArgument)
{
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
    ToolRun r = RunToolHidden(WT(tool), args, 20000);
    ASSERT_TRUE(r.Succeeded()) << std::string(r.reason.begin(), r.reason.end());
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    // Split the logged line the way the program's runtime does.
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(Utf8ToWide(lines[0], true).WStr().c_str(), &count);
    ASSERT_EQ(count, int(texts.size()) + 1);
    EXPECT_EQ(std::wstring(argv[0]), tool.wstring());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(std::wstring(argv[i + 1]), Wide(texts[i])) << i;
    LocalFree(argv);
    EXPECT_NE(lines[0].find(" -ft"), std::string::npos);  // options go unquoted
}

TEST_F(Tools, AFailedOrHungRunIsTold)
{
    fs::path tool = Put("Tools/texconv.exe");
    Behave(L"fail");
    ToolRun failed = RunToolHidden(WT(tool), {W(u"x")}, 20000);
    EXPECT_TRUE(failed.started);
    EXPECT_FALSE(failed.Succeeded());
    EXPECT_EQ(failed.exitCode, 1u);

    ToolRun missing = RunToolHidden(WT(run.Path() / "absent.exe"), {}, 20000);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.reason.empty());

    // At the limit the tool and the child it started are both ended.
    Behave(L"hang");
    ULONGLONG start = GetTickCount64();
    ToolRun hung = RunToolHidden(WT(tool), {W(u"x")}, 1500);
    EXPECT_TRUE(hung.timedOut);
    EXPECT_FALSE(hung.Succeeded());
    EXPECT_LT(GetTickCount64() - start, 15000u);
    std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 1u);
    DWORD child = 0;
    for (const std::string& l : lines)
        if (l.rfind("child ", 0) == 0)
            child = DWORD(std::stoul(l.substr(6)));
    ASSERT_NE(child, 0u);
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, child);
    if (h) {
        EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
        CloseHandle(h);
    }
}

TEST_F(Tools, SearchTakesToolsFirstAndExactNames)
{
    EXPECT_TRUE(FindExternalTool("dds").IsEmptyStorage());
    fs::path beside = Put("Glimra.exe");
    EXPECT_EQ(FindExternalTool("dds").WStr(), beside.wstring());
    fs::path inTools = Put("Tools/Glimra.exe");
    EXPECT_EQ(FindExternalTool("dds").WStr(), inTools.wstring());
    // A configured viewer that no longer exists does not stop the search.
    gDdsViewerPath = WideToCodePage(WT(run.Path() / "gone.exe"), 0);
    EXPECT_EQ(FindExternalTool("dds").WStr(), inTools.wstring());

    // Collected programs count by their exact file name only.
    fs::path wrongCase = Put("sub/nifskope.exe");
    gExeFiles = {WT(wrongCase)};
    EXPECT_TRUE(FindExternalTool("nif").IsEmptyStorage());
    fs::path right = Put("sub2/NifSkope.exe");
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
    EXPECT_TRUE(FindExternalTool("XWM").IsEmptyStorage());
    EXPECT_TRUE(FindExternalTool("tga").IsEmptyStorage());
}

TEST_F(Tools, EncoderResultReplacesTheTargetOnlyWhenGood)
{
    fs::path in = run.Path() / "in.wav";
    std::ofstream(in, std::ios::binary) << "RIFF....WAVEfmt ";
    fs::path out = run.Path() / fs::path(Wide("\xE9\x9F\xB3 out")) / "music.xwm";  // 音 out
    std::wstring reason;

    // No encoder: the message, and nothing written.
    EXPECT_FALSE(EncodeXwma(WT(in), WT(out), &reason));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("File not found!|", 0), 0u);
    EXPECT_NE(messages[0].find("Did not find xWMAEncode.exe!"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));

    Put("Tools/xWMAEncode.exe");
    ASSERT_TRUE(EncodeXwma(WT(in), WT(out), &reason));
    EXPECT_TRUE(IsRiffOfForm(WT(out), "XWMA"));
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" -b 96000 \"" + WideToUtf8(WT(in)) + "\" \""), std::string::npos) << lines[0];

    // Each failure leaves the earlier result as it was and no scratch file behind.
    const std::vector<std::uint8_t> before = testing_support::ReadAll(out);
    gConverterTimeLimitMs = 1500;
    for (const wchar_t* b : {L"fail", L"empty", L"none", L"hang"}) {
        Behave(b);
        reason.clear();
        EXPECT_FALSE(EncodeXwma(WT(in), WT(out), &reason)) << fs::path(b).string();
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(testing_support::ReadAll(out), before);
    }
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(out.parent_path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

} // namespace
