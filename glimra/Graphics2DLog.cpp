/*
 * Formats timestamped entries and sends them, by mode, to nowhere, to an in-memory text or to an
 * open file. Open sets the mode and the file first and then logs its two banners through Write, so
 * the banners go wherever later messages go. The file handle is released when Open replaces it or
 * when CloseFile runs.
 */
#include "Graphics2DLog.h"

#include "Graphics2DText.h"
#include "core/files/PathHelpers.h"

#include <ctime>

#ifdef _WIN32
#include <share.h>
#include <windows.h>
#endif

// Starts in mode 0 with no file, so Write drops everything until Open or SetMode picks another
// mode.
Graphics2DLog gGraphics2DLog;

namespace {

constexpr std::string_view kEntrySeparator = "\r\n------------------  \r\n";

// Mode wb creates the file or truncates an existing one; on Windows, _SH_DENYWR lets other
// processes read the file but not write it while it is open.
std::FILE* CreateDenyingWrites(const std::filesystem::path& path)
{
#ifdef _WIN32
    return _wfsopen(path.c_str(), L"wb", _SH_DENYWR);
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

} // namespace

std::string Graphics2DLog::Entry(std::string_view message)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32]{};
    // The format always yields 19 characters, well inside the 32-byte buffer, and the tests rely
    // on that width.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string entry(kEntrySeparator);
    entry += stamp;
    entry += ":    ";
    entry += message;
    return entry;
}

void Graphics2DLog::Open(int mode, std::string_view fileName, bool useDefault, const std::filesystem::path& folder)
{
    mode_ = mode;
    // The old file is closed before the new one is opened; if the new name is empty, the log is
    // left with no file at all.
    file_.reset();
    std::string name = useDefault ? std::string("\xE9\xBB\x98\xE8\xAE\xA4\xE6\x97\xA5\xE5\xBF\x97.log.txt")  // 默认日志
                                  : std::string(fileName);
    if (!name.empty())
        file_.reset(CreateDenyingWrites(folder / std::filesystem::path(std::u8string(name.begin(), name.end()))));
    Write(graphics2d_text::kLogBanner);
    std::string lead(graphics2d_text::kLogFolderLead);
    Write(lead + PathTextOf(folder) + "'\r\n\r\n");
}

void Graphics2DLog::Write(std::string_view message)
{
    if (mode_ == kMemory) {
        text_ += Entry(message);
    } else if (mode_ == kFile && file_) {
        std::string entry = Entry(message);
        std::fwrite(entry.data(), 1, entry.size(), file_.get());
        // Flushing after each entry keeps the file complete up to the last message even if it is
        // never closed.
        std::fflush(file_.get());
    }
}

void Graphics2DLog::SetMode(int mode)
{
    // Values outside kUnset to kFile, such as 4, -1 or 100, leave the mode unchanged.
    if (mode >= kUnset && mode <= kFile)
        mode_ = mode;
}

std::filesystem::path ProgramFolderPath()
{
#ifdef _WIN32
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // GetModuleFileNameW returns the number of characters written (0 on failure), so the string is
    // cut to the real path; parent_path then drops the program's file name.
    path.resize(n);
    return std::filesystem::path(path).parent_path();
#else
    return std::filesystem::current_path();
#endif
}
