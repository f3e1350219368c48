/*
 * Finds and starts outside programs. It builds quoted command lines, starts a tool or Explorer
 * without waiting, opens a file through the shell, or runs a converter hidden under a time limit
 * while its error output is captured. FindExternalTool searches by kind: a configured path, then
 * the run folder and its Tools subfolder, then gExeFiles. RunToolHidden returns a ToolRun whose
 * reason is a UI text. gToolRunFolderOverride, when set, replaces the program's run folder in that
 * search.
 */
#include "orvane/assets/OutsideTools.h"

#include "core/files/SystemServices.h"
#include "core/text/CodePage.h"
#include "core/text/CommandLine.h"
#include "orvane/assets/AssetDialogs.h"
#include "orvane/assets/AssetTexts.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <shellapi.h>

#include <filesystem>

// Two minutes, in milliseconds.
DWORD gConverterTimeLimitMs = 2 * 60 * 1000;
WideText gToolRunFolderOverride;

namespace {

std::wstring Quoted(const WideText& text)
{
    // Quoting works on ASCII quotes and backslashes only, which UTF-8 never uses inside a
    // character, so any name survives the round trip.
    return Utf8ToWide(QuoteCommandLineArgument(WideToUtf8(text)), true).WStr();
}

// An empty path is false without a system call, and a folder is not a file.
bool IsFile(const std::wstring& path)
{
    if (path.empty())
        return false;
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring Plain(const WideText& t) { return WideCutAtNul(t, true).WStr(); }

// A result of 0, or MAX_PATH or more, means the folder is unknown, and the name then becomes just
// "\explorer.exe".
std::wstring ExplorerProgram()
{
    wchar_t folder[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, n < MAX_PATH ? n : 0) + L"\\explorer.exe";
}

// The command line is taken by value because CreateProcessW may write into its buffer. Handles are
// inherited only when an error output is given, and the other standard handles are then left null.
bool Start(std::wstring commandLine, DWORD flags, std::wstring* reason, PROCESS_INFORMATION& process, bool hidden,
           HANDLE errorOutput = nullptr)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    if (errorOutput) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdError = errorOutput;
    }
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, errorOutput != nullptr, flags, nullptr, nullptr,
                       &startup, &process))
        return true;
    if (reason)
        *reason = SystemErrorText(GetLastError());
    return false;
}

// The paint messages of the program's windows, so the window does not stand blank while a
// converter runs; input waits until the converter is done.
void RepaintWindows()
{
    // Only WM_PAINT is removed from the queue. Every other message stays queued until the
    // converter ends.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessageW(&msg);
}

// For each name in turn, the order is run\Tools\name, then run\name, then a gExeFiles entry whose
// file name matches exactly, so an earlier name wins anywhere before a later one. A configured
// file wins over all of them.
WideText FindByName(const WideText& folder, const std::vector<std::wstring>& names, const std::wstring& configured)
{
    if (IsFile(configured))
        return WideText::FromWide(configured, true);
    const std::wstring run = Plain(folder);
    for (const std::wstring& name : names) {
        for (const std::wstring& place : {run + L"\\Tools\\" + name, run + L"\\" + name})
            if (IsFile(place))
                return WideText::FromWide(place, true);
        for (const WideText& exe : gExeFiles) {
            std::wstring path = Plain(exe);
            std::size_t slash = path.find_last_of(L"\\/");
            if (path.substr(slash == std::wstring::npos ? 0 : slash + 1) == name && IsFile(path))
                return WideText::FromWide(path, true);
        }
    }
    return {};
}

} // namespace

// FormatMessageW allocates the buffer, which is freed with LocalFree. An unknown code gives "error
// N". Trailing CR, LF and spaces are cut, so "Access is denied.\r\n" becomes "Access is denied.".
std::wstring SystemErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer, n) : L"error " + std::to_wstring(error);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}

std::wstring ToolArguments(const WideText&, const std::vector<WideText>& arguments)
{
    std::wstring line;
    for (const WideText& a : arguments) {
        if (!line.empty())
            line += L' ';
        // Options and numbers ("-ft", "PNG", "96000") go as they are; texts from outside,
        // paths above all, are quoted.
        std::wstring plain = Plain(a);
        // Only ASCII letters, digits and "-" pass bare. "-ft" and "96000" pass, while "1.5", "C:\a
        // b.dds" and an empty text are quoted.
        bool option = !plain.empty() && plain.find_first_not_of(L"-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                L"abcdefghijklmnopqrstuvwxyz") == std::wstring::npos;
        line += option ? plain : Quoted(a);
    }
    return line;
}

std::wstring ToolCommandLine(const WideText& program, const std::vector<WideText>& arguments)
{
    // The program is always quoted, even without spaces.
    std::wstring line = Quoted(program);
    if (!arguments.empty())
        line += L' ' + ToolArguments(program, arguments);
    return line;
}

// Both handles are closed at once, and the tool runs on unwatched.
bool StartTool(const WideText& program, const std::vector<WideText>& arguments, std::wstring* reason)
{
    PROCESS_INFORMATION process{};
    if (!Start(ToolCommandLine(program, arguments), 0, reason, process, false))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool ShellOpenTool(const WideText& program, const std::vector<WideText>& arguments, std::wstring* reason)
{
    std::wstring file = Plain(program);
    std::wstring parameters = ToolArguments(program, arguments);
    // Results of 32 or below are errors and are turned into text by SystemErrorText.
    auto result = INT_PTR(ShellExecuteW(gMainWindowHandle, nullptr, file.c_str(), parameters.c_str(), nullptr,
                                        SW_SHOWNORMAL));
    if (result > 32)
        return true;
    if (reason)
        *reason = SystemErrorText(DWORD(result));
    return false;
}

bool StartExplorer(const WideText& file, bool select, std::wstring* reason)
{
    // Explorer from the Windows folder: a bare name would be looked up in the current folder
    // first.
    std::wstring line = Quoted(WideText::FromWide(ExplorerProgram(), true)) + L' ';
    line += select ? L"/select," + Quoted(file) : Quoted(file);
    PROCESS_INFORMATION process{};
    PVOID old = nullptr;
    // WOW64 redirection is off only while the process starts, so a 32-bit build starts the
    // system's own Explorer. It is reverted only if it was turned off.
    BOOL redirected = Wow64DisableWow64FsRedirection(&old);
    bool started = Start(line, 0, reason, process, false);
    if (redirected)
        Wow64RevertWow64FsRedirection(old);
    if (!started)
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

ToolRun RunToolHidden(const WideText& program, const std::vector<WideText>& arguments, DWORD limitMs)
{
    ToolRun run;
    // A job ends the converter and whatever it started when the limit passes.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // With KILL_ON_JOB_CLOSE, closing the job handle also ends any process still in the job.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    // The error output goes to a scratch file that goes away with its last handle.
    HANDLE errors = INVALID_HANDLE_VALUE;
    wchar_t folder[MAX_PATH + 1]{}, name[MAX_PATH + 1]{};
    // GetTempFileNameW creates the file. If it cannot be reopened here, it is deleted so it does
    // not stay behind.
    if (GetTempPathW(MAX_PATH, folder) && GetTempFileNameW(folder, L"orv", 0, name)) {
        // The handle is inheritable so the child can write its error output to it.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        errors = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (errors == INVALID_HANDLE_VALUE)
            DeleteFileW(name);
    }
    PROCESS_INFORMATION process{};
    // The converter starts suspended so it is in the job before it runs anything.
    if (!Start(ToolCommandLine(program, arguments), CREATE_SUSPENDED | CREATE_NO_WINDOW, &run.reason, process, true,
               errors == INVALID_HANDLE_VALUE ? nullptr : errors)) {
        if (errors != INVALID_HANDLE_VALUE)
            CloseHandle(errors);
        if (job)
            CloseHandle(job);
        return run;
    }
    run.started = true;
    if (job)
        AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    for (;;) {
        ULONGLONG now = GetTickCount64();
        // Once the deadline has passed, the wait time is 0, which becomes a final check.
        DWORD left = now >= deadline ? 0 : DWORD(deadline - now);
        // Wakes on the process's exit or on a pending paint message.
        DWORD wait = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, left, QS_PAINT);
        if (wait == WAIT_OBJECT_0)
            break;
        if (wait == WAIT_OBJECT_0 + 1) {
            RepaintWindows();
            continue;
        }
        // Any other result, a timeout or a failed wait, is treated as no answer.
        run.timedOut = true;
        run.reason = AssetUiText(AssetText::ToolNoAnswer, {std::to_wstring(limitMs / 1000)});
        if (job)
            TerminateJobObject(job, 1);
        else
            TerminateProcess(process.hProcess, 1);
        // Waits up to five seconds for the end, so the exit code below is read after termination.
        WaitForSingleObject(process.hProcess, 5000);
        break;
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    if (!run.timedOut && run.exitCode != 0)
        run.reason = AssetUiText(AssetText::ToolExitCode, {std::to_wstring(run.exitCode)});
    if (errors != INVALID_HANDLE_VALUE) {
        // At most 4096 bytes are read. The text is taken as UTF-8 with trailing CR, LF and spaces
        // cut.
        std::string text(4096, '\0');
        DWORD read = 0;
        // The child's writes moved the shared file position, so it is rewound before reading.
        SetFilePointer(errors, 0, nullptr, FILE_BEGIN);
        if (ReadFile(errors, text.data(), DWORD(text.size()), &read, nullptr)) {
            text.resize(read);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
                text.pop_back();
            run.errorOutput = Utf8ToWide(text, true).WStr();
        }
        // This is the last handle, so the file is deleted here.
        CloseHandle(errors);
    }
    CloseHandle(process.hProcess);
    if (job)
        CloseHandle(job);
    return run;
}

WideText ToolRunFolder()
{
    return gToolRunFolderOverride.IsEmptyStorage() ? ProgramRunFolder() : gToolRunFolderOverride;
}

WideText FindExternalTool(std::string_view kind)
{
    const WideText run = ToolRunFolder();
    // A NIF viewer is looked for only at the configured path or as NifSkope.exe in gExeFiles, not
    // in the run folder.
    if (kind == "nif") {
        WideText configured = CodePageToWideBare(gNifViewerPath, 0);
        if (IsFile(Plain(configured)))
            return configured;
        for (const WideText& exe : gExeFiles) {
            std::wstring path = Plain(exe);
            std::size_t slash = path.find_last_of(L"\\/");
            if (path.substr(slash == std::wstring::npos ? 0 : slash + 1) == L"NifSkope.exe" && IsFile(path))
                return WideText::FromWide(path, true);
        }
        return {};
    }
    if (kind == "dds")
        return FindByName(run, {L"Glimra.exe", L"WTV.exe"}, Plain(CodePageToWideBare(gDdsViewerPath, 0)));
    if (kind == "xwm")
        return FindByName(run, {L"xWMAEncode.exe"}, {});
    if (kind == "bsa")
        return FindByName(run, {L"Marlune.exe"}, {});
    if (kind == "ba2")
        return FindByName(run, {L"Kestrin.exe"}, {});
    // An unknown kind gives an empty text.
    return {};
}

void ReportToolFailure(const WideText& file, const std::wstring& reason)
{
    // The message is the failure text followed by the file, then the reason on the next line.
    std::wstring text = AssetUiText(AssetText::Failed) + Plain(file) + L"\r\n" + reason;
    gAssetDialogs.Message(WideText::FromWide(text), MB_OK | MB_ICONWARNING, W(u"Messages"));
}
