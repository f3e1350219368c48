// Starting outside programs: viewers and archive browsers are started and left alone,
// converters run hidden and are waited for within a time limit. Every argument is quoted
// so that blanks, quotes and a final "\" reach the program as one argument.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How long a converter may run before it and every process it started are ended.
extern DWORD gConverterTimeLimitMs;  // 2 minutes

// The quoted program followed by the arguments, one blank between them: options and
// numbers as they are, every other text quoted.
[[nodiscard]] std::wstring ToolCommandLine(const WideText& program, const std::vector<WideText>& arguments);
// Only the arguments.
[[nodiscard]] std::wstring ToolArguments(const WideText& program, const std::vector<WideText>& arguments);

// Starts the program and does not wait; false and reason when it could not be started.
bool StartTool(const WideText& program, const std::vector<WideText>& arguments, std::wstring* reason = nullptr);
// Asks the shell to open the program with the arguments (no verb, normal window).
bool ShellOpenTool(const WideText& program, const std::vector<WideText>& arguments, std::wstring* reason = nullptr);
// Explorer from the Windows folder on the file; select: the folder with the file selected.
bool StartExplorer(const WideText& file, bool select, std::wstring* reason = nullptr);

struct ToolRun {
    bool started = false;
    bool timedOut = false;  // ended after gConverterTimeLimitMs
    DWORD exitCode = 0;
    std::wstring reason;    // why it did not start or did not finish
    std::wstring errorOutput;  // the first 4 KiB it wrote to its error output (as UTF-8), where tools say why
    bool Succeeded() const { return started && !timedOut && exitCode == 0; }
    // The reason followed by what the program wrote to its error output, for messages.
    [[nodiscard]] std::wstring Why() const { return reason + (errorOutput.empty() ? L"" : L"\r\n" + errorOutput); }
};
// Runs the program hidden and waits for it, repainting the program's windows meanwhile.
// At the limit the program and the processes it started are ended.
[[nodiscard]] ToolRun RunToolHidden(const WideText& program, const std::vector<WideText>& arguments,
                                    DWORD limitMs = gConverterTimeLimitMs);

// The folder Orvane's tools are searched in (the program's folder unless a test set one).
extern WideText gToolRunFolderOverride;
[[nodiscard]] WideText ToolRunFolder();

// "nif", "dds", "xwm", "bsa" or "ba2" (exact case): the program found for that kind, or
// empty. Tools\ first, then the run folder, then the collected programs by exact file name.
[[nodiscard]] WideText FindExternalTool(std::string_view kind);

// "Failed: <file>\r\n<reason>" once, owned by the main window.
void ReportToolFailure(const WideText& file, const std::wstring& reason);
// The system's text for an error code.
[[nodiscard]] std::wstring SystemErrorText(DWORD error);
#endif
