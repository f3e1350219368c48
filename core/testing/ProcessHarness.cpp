/*
 * Drives another program's windows from a test: starting and ending it, finding its top-level
 * windows by class, reading list view and toolbar data, posting mouse clicks, and setting a
 * registry value for a scope. The list view and toolbar readers share one pattern. A RemoteBuffer
 * is committed in the window's process, and the request structure is written at its start with the
 * text area right after it. The message is then sent with that remote address, and the answer is
 * read back; a failed allocation gives an empty string or rectangle. Windows are found by polling
 * EnumWindows inside PumpUntil, so this thread's messages keep running while it waits.
 */
#include "ProcessHarness.h"

#include "core/files/UniqueHandle.h"
#include "core/testing/UiTestSupport.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <vector>

namespace testing_support {

namespace {

struct Search {
    DWORD pid;
    const wchar_t* cls;
    bool visibleOnly;
    HWND found;
};

// EnumWindows callback: returning FALSE stops the enumeration at the first window of the process
// whose class matches exactly (case-sensitive), skipping hidden windows when visibleOnly is set.
BOOL CALLBACK MatchWindow(HWND h, LPARAM lp)
{
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    wchar_t cls[64]{};
    GetClassNameW(h, cls, 64);
    if (owner != s->pid || lstrcmpW(cls, s->cls) != 0 || (s->visibleOnly && !IsWindowVisible(h)))
        return TRUE;
    s->found = h;
    return FALSE;
}

// A block of the other process's memory for one message's buffer.
class RemoteBuffer {
public:
    // Opens the window's owning process for memory access and commits size bytes there; if either
    // step fails, Ok() is false and the destructor releases only what was obtained.
    RemoteBuffer(HWND window, size_t size) : size_(size)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_)
            at_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBuffer()
    {
        if (at_)
            VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
        if (process_)
            CloseHandle(process_);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    bool Ok() const { return at_ != nullptr; }
    char* At() const { return static_cast<char*>(at_); }
    // Offsets are relative to At(), an address in the other process that must never be
    // dereferenced here; the bounds check keeps each copy inside the committed block.
    bool Write(size_t offset, const void* data, size_t n) const
    {
        return offset + n <= size_ && WriteProcessMemory(process_, At() + offset, data, n, nullptr);
    }
    bool Read(size_t offset, void* data, size_t n) const
    {
        return offset + n <= size_ && ReadProcessMemory(process_, At() + offset, data, n, nullptr);
    }

private:
    HANDLE process_ = nullptr;
    void* at_ = nullptr;
    size_t size_;
};

// Text capacity in wchar_t units, reserved after the request structure in each remote buffer and
// passed as cchTextMax.
constexpr size_t kTextUnits = 512;

// Re-enumerates the top-level windows at each poll until one matches or the time runs out; null on
// timeout.
HWND WaitForProcessWindow(DWORD pid, const wchar_t* className, bool visibleOnly, int milliseconds)
{
    Search s{pid, className, visibleOnly, nullptr};
    PumpUntil(
        [&] {
            EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&s));
            return s.found != nullptr;
        },
        DWORD(milliseconds));
    return s.found;
}

// Calls back with each running process started from the program file, opened to be
// waited for and ended.
template <typename Each>
void ForEachProcessOf(const std::filesystem::path& exe, Each each)
{
    // The snapshot gives only bare file names, so each name match is confirmed by comparing the
    // full image path with equivalent(). A process that cannot be opened or queried is skipped,
    // and so is one whose comparison fails, since the error_code overload then gives false.
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid())
        return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (lstrcmpiW(entry.szExeFile, exe.filename().c_str()) != 0)
            continue;
        const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                                               FALSE, entry.th32ProcessID));
        wchar_t image[MAX_PATH * 2]{};
        DWORD size = MAX_PATH * 2;
        std::error_code ec;
        if (process.Valid() && QueryFullProcessImageNameW(process.Get(), 0, image, &size) &&
            std::filesystem::equivalent(image, exe, ec))
            each(process.Get());
    }
}

} // namespace

bool RemoteProcess::Start(const std::filesystem::path& exe, const std::wstring& arguments,
                          const std::wstring& environment)
{
    // The program path is repeated, quoted, as the first argument so that a path with spaces stays
    // one argument; the arguments follow after a single space.
    std::wstring command = L"\"" + exe.wstring() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    std::wstring block = environment;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // CreateProcessW may write into the command line, so it gets the writable copy. A wide block
    // needs CREATE_UNICODE_ENVIRONMENT, and an empty one passes null so the child inherits this
    // process's environment.
    return CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE,
                          block.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT, block.empty() ? nullptr : block.data(),
                          exe.parent_path().c_str(), &si, &info_) != 0;
}

RemoteProcess::~RemoteProcess()
{
    // hProcess stays null when Start did not fill info_, and then nothing is ended or closed.
    if (info_.hProcess) {
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 1);
            WaitForSingleObject(info_.hProcess, 5000);  // its files are free before a scratch folder goes
        }
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
}

HWND RemoteProcess::WaitForWindow(const wchar_t* className, int milliseconds) const
{
    return WaitForProcessWindow(info_.dwProcessId, className, false, milliseconds);
}

HWND RemoteProcess::WaitForPopupMenu(int milliseconds) const
{
    // "#32768" is the system class of pop-up menu windows; visibleOnly makes the wait last until
    // the menu actually shows.
    return WaitForProcessWindow(info_.dwProcessId, L"#32768", true, milliseconds);
}

std::optional<DWORD> RemoteProcess::CloseAndWait(HWND window, int milliseconds)
{
    // Posted rather than sent, so a hung window cannot block this thread; the process handle stays
    // open for the destructor.
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info_.hProcess, DWORD(milliseconds)) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

std::wstring WindowText(HWND window)
{
    // One extra unit for the terminator; returning data() stops at the first null.
    std::vector<wchar_t> text(size_t(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1);
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

std::wstring RemoteListViewText(HWND list, int row, int column)
{
    // The buffer holds LVITEMW at offset 0 with the text area right after it; pszText points into
    // the other process, so the control writes the cell text there.
    RemoteBuffer buffer(list, sizeof(LVITEMW) + kTextUnits * sizeof(wchar_t));
    if (!buffer.Ok())
        return {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(buffer.At() + sizeof item);
    item.cchTextMax = int(kTextUnits);
    buffer.Write(0, &item, sizeof item);
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(buffer.At()));
    // One unit more than is read back, so the string stays terminated even when all kTextUnits
    // units are filled.
    std::vector<wchar_t> text(kTextUnits + 1);
    buffer.Read(sizeof item, text.data(), kTextUnits * sizeof(wchar_t));
    return text.data();
}

std::wstring RemoteListViewColumnTitle(HWND list, int column)
{
    RemoteBuffer buffer(list, sizeof(LVCOLUMNW) + kTextUnits * sizeof(wchar_t));
    if (!buffer.Ok())
        return {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = reinterpret_cast<wchar_t*>(buffer.At() + sizeof col);
    col.cchTextMax = int(kTextUnits);
    buffer.Write(0, &col, sizeof col);
    SendMessageW(list, LVM_GETCOLUMNW, WPARAM(column), reinterpret_cast<LPARAM>(buffer.At()));
    std::vector<wchar_t> text(kTextUnits + 1);
    buffer.Read(sizeof col, text.data(), kTextUnits * sizeof(wchar_t));
    return text.data();
}

RECT RemoteToolbarButtonRect(HWND toolbar, int commandId)
{
    RECT r{};
    // Freshly committed VirtualAllocEx pages are zero, so a button the toolbar does not have reads
    // back as an empty rectangle.
    RemoteBuffer buffer(toolbar, sizeof r);
    if (buffer.Ok()) {
        SendMessageW(toolbar, TB_GETRECT, WPARAM(commandId), reinterpret_cast<LPARAM>(buffer.At()));
        buffer.Read(0, &r, sizeof r);
    }
    return r;
}

RECT RemoteListViewItemRect(HWND list, int row)
{
    // LVIR_BOUNDS in left is the input that asks for the whole row. The message returns FALSE for
    // a row that does not exist, and any failure gives an empty rectangle rather than the input
    // left in r.
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    RemoteBuffer buffer(list, sizeof r);
    if (buffer.Ok() && buffer.Write(0, &r, sizeof r) &&
        SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(buffer.At())))
        buffer.Read(0, &r, sizeof r);
    else
        r = {};
    return r;
}

namespace {

// Holds the thread of a window of another thread while a click's messages are posted, so that
// they reach it together: a program that takes the front between the press and the release
// takes the capture from the pressed control, which then ignores the release (seen when test
// programs ran side by side).
class HeldThread {
public:
    // Suspends only a thread other than this one, since suspending itself would stop the posting.
    // held_ records a successful suspend, so the destructor resumes only a thread it held.
    explicit HeldThread(HWND window)
    {
        const DWORD id = GetWindowThreadProcessId(window, nullptr);
        if (id && id != GetCurrentThreadId())
            thread_ = UniqueHandle(OpenThread(THREAD_SUSPEND_RESUME, FALSE, id));
        held_ = thread_.Valid() && SuspendThread(thread_.Get()) != DWORD(-1);
    }
    ~HeldThread()
    {
        if (held_)
            ResumeThread(thread_.Get());
    }
    HeldThread(const HeldThread&) = delete;
    HeldThread& operator=(const HeldThread&) = delete;

private:
    UniqueHandle thread_;
    bool held_ = false;
};

// The move comes first so the control sees the pointer at the point. The double click follows the
// mouse's order: down, up, WM_LBUTTONDBLCLK, up. Because the second press is always the left
// button's, twice is passed only for left clicks.
void PostClick(HWND window, UINT down, UINT up, WPARAM button, int x, int y, bool twice)
{
    HeldThread held(window);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(window, down, button, MAKELPARAM(x, y));
    PostMessageW(window, up, 0, MAKELPARAM(x, y));
    if (twice) {
        PostMessageW(window, WM_LBUTTONDBLCLK, button, MAKELPARAM(x, y));
        PostMessageW(window, up, 0, MAKELPARAM(x, y));
    }
}

} // namespace

void PostLeftClick(HWND window, int x, int y)
{
    PostClick(window, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, x, y, false);
}

void PostRightClick(HWND window, int x, int y)
{
    PostClick(window, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, x, y, false);
}

void PostDoubleClick(HWND window, int x, int y)
{
    PostClick(window, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, x, y, true);
}

// Ends every running process started from the same program file, found by file identity, and waits
// up to 5 s for each.
ProgramWatch::~ProgramWatch()
{
    ForEachProcessOf(exe_, [](HANDLE process) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
    });
}

// True once any matching process has not yet exited; an ended process still listed in the snapshot
// does not count.
bool ProgramWatch::WaitForStart(int milliseconds) const
{
    return PumpUntil(
        [&] {
            bool running = false;
            ForEachProcessOf(exe_,
                             [&](HANDLE process) { running |= WaitForSingleObject(process, 0) == WAIT_TIMEOUT; });
            return running;
        },
        DWORD(milliseconds));
}

RegistryValueFixture::RegistryValueFixture(const std::wstring& subkey, const std::wstring& name,
                                           const std::wstring& value)
    : subkey_(subkey), name_(name)
{
    HKEY key = nullptr;
    // KEY_WOW64_32KEY selects the 32-bit view from either build; if the key cannot be created or
    // opened, ok_ stays false and nothing is changed.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    wchar_t old[1024]{};
    // One wchar_t short of the buffer, so a stored string without a terminator still ends in the
    // zeroed last unit.
    DWORD size = sizeof old - sizeof(wchar_t);
    DWORD type = 0;
    // Only a REG_SZ old value is kept. A value of another type, or one too long for the buffer,
    // counts as absent, so the destructor deletes it instead of putting it back.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        old_ = old;
    // The size in bytes includes the terminating null.
    ok_ = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
}

RegistryValueFixture::~RegistryValueFixture()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey_.c_str(), 0, KEY_WRITE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return;
    if (old_)
        RegSetValueExW(key, name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(old_->c_str()),
                       DWORD((old_->size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, name_.c_str());
    RegCloseKey(key);
}

} // namespace testing_support
