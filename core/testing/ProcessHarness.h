// Driving another program's windows from a test: start it, find its window, read texts
// and list rows through a buffer in its own memory, click with posted mouse messages, and
// a registry value set for the length of a test.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

class RemoteProcess {
public:
    // Starts the program with its folder as the current folder and the environment block
    // (empty: this process's); false when it did not start.
    bool Start(const std::filesystem::path& exe, const std::wstring& arguments = {},
               const std::wstring& environment = {});
    ~RemoteProcess();
    // The first top-level window of the process with the class, waiting up to the time.
    HWND WaitForWindow(const wchar_t* className, int milliseconds = 20000) const;
    // Its pop-up menu once the menu shows, waiting up to the time.
    HWND WaitForPopupMenu(int milliseconds = 20000) const;
    // Posts WM_CLOSE and waits for the process; its exit code, or nullopt when it hung.
    std::optional<DWORD> CloseAndWait(HWND window, int milliseconds = 20000);
    DWORD Id() const { return info_.dwProcessId; }

private:
    PROCESS_INFORMATION info_{};
};

// A window's text (WM_GETTEXT, which the system carries across processes).
[[nodiscard]] std::wstring WindowText(HWND window);
// A cell of a list view of another process, read through a buffer in that process.
[[nodiscard]] std::wstring RemoteListViewText(HWND list, int row, int column);
[[nodiscard]] std::wstring RemoteListViewColumnTitle(HWND list, int column);
// A toolbar button's rectangle by command id, in the toolbar's client coordinates.
[[nodiscard]] RECT RemoteToolbarButtonRect(HWND toolbar, int commandId);
// A row's rectangle (the whole row) in the list view's client coordinates.
[[nodiscard]] RECT RemoteListViewItemRect(HWND list, int row);
// A left click, a right click and a double click at the point (client coordinates), as
// posted mouse messages.
void PostLeftClick(HWND window, int x, int y);
void PostRightClick(HWND window, int x, int y);
void PostDoubleClick(HWND window, int x, int y);

// The processes started from one program file by the program a test drives: whether one
// runs, and those still running are ended when the watch goes.
class ProgramWatch {
public:
    explicit ProgramWatch(std::filesystem::path exe) : exe_(std::move(exe)) {}
    ~ProgramWatch();
    ProgramWatch(const ProgramWatch&) = delete;
    ProgramWatch& operator=(const ProgramWatch&) = delete;
    bool WaitForStart(int milliseconds = 20000) const;

private:
    std::filesystem::path exe_;
};

// Sets a string value under HKEY_LOCAL_MACHINE in the 32-bit view and puts back what was
// there (or removes the value) when the object goes.
class RegistryValueFixture {
public:
    RegistryValueFixture(const std::wstring& subkey, const std::wstring& name, const std::wstring& value);
    ~RegistryValueFixture();
    bool Ok() const { return ok_; }

private:
    std::wstring subkey_, name_;
    std::optional<std::wstring> old_;
    bool ok_ = false;
};

} // namespace testing_support
#endif
