/*
 * Converts textures with an outside converter and encodes sound to xWMA with an outside encoder,
 * each run hidden through the outside-tool runner. A texture conversion writes into a fresh folder
 * under the work folder, checks that the expected file is not empty, moves it beside the target
 * under a scratch name and then renames it over the target, so the target is only replaced by a
 * whole file. The xWMA encoder writes straight to a scratch name beside the target, whose RIFF
 * header is checked before the rename. The converter found is kept in gTexconvPath for later
 * calls.
 */
#include "orvane/assets/Converters.h"

#include "core/text/CodePage.h"
#include "gamedata/game/GamePathSet.h"
#include "orvane/assets/AssetDialogs.h"
#include "orvane/assets/AssetTexts.h"
#include "orvane/assets/OutsideTools.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

std::wstring Plain(const WideText& t) { return WideCutAtNul(t, true).WStr(); }

// A scratch name in the target's folder that keeps its extension (tools read the kind from it).
std::wstring BesideName(const std::wstring& target)
{
    std::size_t slash = target.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    // One generator for the process, seeded once; the number is taken modulo 1000000, so
    // C:\out\a.dds may become C:\out\~orv123456_a.dds.
    static std::mt19937 random{std::random_device{}()};
    return folder + L"~orv" + std::to_wstring(random() % 1000000) + L"_" + name;
}

// Zero for a missing or unreadable file as well as for an empty one, so callers treat all three
// alike.
std::uintmax_t FileSize(const std::wstring& path)
{
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(path), error);
    return error ? 0 : size;
}

bool IsFile(const std::wstring& path)
{
    // An empty path is false without asking the system, and so is a folder.
    DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring FileNameOf(const std::wstring& path)
{
    std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring StemOf(const std::wstring& path)
{
    std::wstring name = FileNameOf(path);
    // Only the last dot is cut: "a.b.dds" gives "a.b", and a name without a dot is returned whole.
    std::size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// A folder of its own for one conversion, so that a file left by an earlier run is never
// taken for this run's output.
std::wstring NewOutputFolder()
{
    // Seeded from the steady clock once per process; each try picks a number from 500000 to 700000
    // inclusive.
    static std::mt19937 random(std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> pick(500000, 700000);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring folder = TemporaryWorkFolder() + L"\\$_" + std::to_wstring(pick(random));
        std::error_code error;
        // create_directories returns false when the folder already exists, so an existing folder
        // is passed over; after 100 such tries the empty result tells the caller no folder could
        // be made.
        if (std::filesystem::create_directories(std::filesystem::path(folder), error))
            return folder;
    }
    return {};
}

// The converter to run: the one found last while it exists, texconv, then our own.
std::wstring TextureConverter()
{
    // A path kept from an earlier call is reused only while the file is still there.
    if (IsFile(Plain(gTexconvPath)))
        return Plain(gTexconvPath);
    WideText found;
    if (!FindTexconv(W(u"texconv.exe"), found)) {
        std::wstring carried = Plain(ToolRunFolder()) + L"\\Tools\\" + kTextureConverterName;
        if (!IsFile(carried))
            return {};
        found = WideText::FromWide(carried, true);
    }
    // Whichever converter was found is remembered for the next call.
    gTexconvPath = found;
    return Plain(found);
}

// Returns the empty string on success, otherwise the reason to show, prefixed with the converter's
// file name when the tool itself failed.
std::wstring Converted(const WideText& input, const WideText& format, const std::wstring& target)
{
    const std::wstring converter = TextureConverter();
    if (converter.empty())
        return AssetUiText(AssetText::NoTextureConverter, {kTextureConverterName});
    const std::wstring folder = NewOutputFolder();
    if (folder.empty())
        return AssetUiText(AssetText::NoConversionFolder, {TemporaryWorkFolder()});
    const std::wstring tool = FileNameOf(converter) + L": ";
    // The converter gets -ft with the format, the input file, then -o with the fresh folder.
    ToolRun run = RunToolHidden(WideText::FromWide(converter, true),
                                {W(u"-ft"), format, input, W(u"-o"), WideText::FromWide(folder, true)});
    if (!run.Succeeded())
        return tool + run.Why();
    // The output is expected under the input's stem with the lower-cased format as extension:
    // input C:\x\rock.dds with format PNG gives <folder>\rock.png.
    const std::wstring result = folder + L"\\" + StemOf(Plain(input)) + L"." + Plain(WideLower(format));
    // FileSize is 0 also for a missing file, so output written under another name lands here too.
    if (FileSize(result) == 0) {
        DeleteFileW(result.c_str());
        return tool + AssetUiText(AssetText::ConverterWroteNothing);
    }
    std::error_code error;
    // The target's folder is made first; an error here shows up as a failed move below.
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
    const std::wstring scratch = BesideName(target);
    std::wstring why;
    // The first move may copy across volumes into the scratch name beside the target; the second,
    // on the same volume, replaces the target, so the target is never left half-written.
    if (!MoveFileExW(result.c_str(), scratch.c_str(), MOVEFILE_COPY_ALLOWED) ||
        !MoveFileExW(scratch.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        why = SystemErrorText(GetLastError());
    // On success both names are already gone; on failure these remove whatever copy was left
    // behind.
    DeleteFileW(scratch.c_str());
    DeleteFileW(result.c_str());
    return why;
}

} // namespace

WideText gTexconvPath;

std::wstring TemporaryWorkFolder()
{
    // The current game's work folder is used when gCurrentGame indexes a non-empty entry;
    // otherwise the system temporary path, which ends in a backslash, plus OrvTemp. The folder is
    // not created here; NewOutputFolder makes it with its subfolder.
    if (gCurrentGame >= 0 && std::size_t(gCurrentGame) < gGameTempFolders.size() &&
        !gGameTempFolders[std::size_t(gCurrentGame)].empty())
        return Plain(CodePageToWideBare(gGameTempFolders[std::size_t(gCurrentGame)], 0));
    wchar_t temp[MAX_PATH + 1]{};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"OrvTemp";
}

bool FindTexconv(const WideText& name, WideText& path)
{
    const std::wstring run = Plain(ToolRunFolder());
    const std::wstring wanted = Plain(name);
    // The Tools subfolder of the run folder is tried before the run folder itself, then the whole
    // tree below the run folder.
    for (const std::wstring& place : {run + L"\\Tools\\" + wanted, run + L"\\" + wanted})
        if (IsFile(place)) {
            path = WideText::FromWide(place, true);
            return true;
        }
    std::error_code error;
    namespace fs = std::filesystem;
    // Folders without permission are skipped; any other error ends the walk and the result is
    // false.
    for (fs::recursive_directory_iterator it(fs::path(run), fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const std::wstring file = it->path().filename().wstring();
        // Names are compared ordinally ignoring case, so TEXCONV.EXE matches texconv.exe; the
        // first match in walk order wins.
        if (CompareStringOrdinal(file.c_str(), int(file.size()), wanted.c_str(), int(wanted.size()), TRUE) ==
                CSTR_EQUAL &&
            IsFile(it->path().wstring())) {
            path = WideText::FromWide(it->path().wstring(), true);
            return true;
        }
    }
    return false;
}

bool ConvertTexture(const WideText& input, const WideText& format, const WideText& output, std::wstring* reason)
{
    // A failure is reported through ReportToolFailure with the output's name and also handed back
    // through reason when one is given.
    const std::wstring why = Converted(input, format, Plain(output));
    if (why.empty())
        return true;
    ReportToolFailure(output, why);
    if (reason)
        *reason = why;
    return false;
}

bool IsRiffOfForm(const WideText& file, const char* form)
{
    HANDLE h = CreateFileW(Plain(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // A RIFF file starts with "RIFF", a four-byte size, then its four-character form at offset 8;
    // a file shorter than 12 bytes is rejected.
    char head[12] = {};
    DWORD read = 0;
    BOOL ok = ReadFile(h, head, 12, &read, nullptr);
    CloseHandle(h);
    return ok && read == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, form, 4) == 0;
}

bool EncodeXwma(const WideText& input, const WideText& output, std::wstring* reason)
{
    WideText tool = FindExternalTool("xwm");
    // Without the encoder the user is told at once, and false comes back with reason left
    // unchanged.
    if (tool.IsEmptyStorage()) {
        gAssetDialogs.Message(WideText(ChooseUiText16(
                                  u"Did not find xWMAEncode.exe! Please put the tools of the program in the same directory.",
                                  u"没有找到 xWMAEncode.exe ！请将该工具放到本程序同目录。",
                                  u"沒有找到 xWMAEncode.exe ！請將該工具放到本程式同目錄。")),
                              MB_OK, W(u"File not found!"));
        return false;
    }
    const std::wstring target = Plain(output);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
    // The encoder writes to a scratch name beside the target, so a failed run never touches an
    // existing target.
    const std::wstring scratch = BesideName(target);
    const WideText scratchText = WideText::FromWide(scratch, true);
    ToolRun run = RunToolHidden(tool, {W(u"-b"), W(u"96000"), input, scratchText});
    const std::wstring name = FileNameOf(Plain(tool)) + L": ";
    // The tool's own failure text is the default reason; it is replaced below when the tool ran
    // well but its output is empty or neither RIFF XWMA nor WAVE.
    std::wstring why = name + run.Why();
    bool good = run.Succeeded() && FileSize(scratch) > 0 &&
                (IsRiffOfForm(scratchText, "XWMA") || IsRiffOfForm(scratchText, "WAVE"));
    if (run.Succeeded() && !good)
        why = name +
              AssetUiText(FileSize(scratch) == 0 ? AssetText::EncoderWroteNothing : AssetText::EncoderWroteNoRiff);
    // Replacing and copying across volumes are both allowed; a failed move turns good off and the
    // system's error text becomes the reason.
    if (good && !MoveFileExW(scratch.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        why = SystemErrorText(GetLastError());
        good = false;
    }
    // Only on failure is the scratch file removed and the reason set; on success reason is left as
    // it was.
    if (!good) {
        DeleteFileW(scratch.c_str());
        if (reason)
            *reason = why;
    }
    return good;
}
