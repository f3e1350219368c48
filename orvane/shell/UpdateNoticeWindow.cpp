/*
 * Builds and runs the modal "Updated version" window from the strings in gUpdateInfo.
 * OpenUpdateNoticeWindow registers the class, creates the window and runs it modally over the
 * owner. WM_CREATE adds a read-only text box and three buttons, then fills the box with the
 * versions, the address and the notes. The two address buttons take entry index 2: one starts the
 * browser found through gInternetExplorerPath via gStartDetachedProcess, the other puts the
 * address on the clipboard. Labels switch to Chinese when gProgramCodePage is 936.
 */
#include "UpdateNoticeWindow.h"

#include "AuxWindow.h"
#include "MainForm.h"
#include "StartRoutine.h"

#include "core/files/SystemServices.h"
#include "core/text/CodePage.h"
#include "core/ui/WindowCalls.h"

#include <shlobj.h>

std::vector<std::string> gUpdateInfo;

namespace {

// An empty result when the Program Files folder cannot be found makes OpenInInternetExplorer
// report failure.
std::wstring ProgramFilesInternetExplorer()
{
    wchar_t folder[MAX_PATH]{};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return std::wstring(folder) + L"\\Internet Explorer\\iexplore.exe";
}

// Only code page 936 gets the Chinese labels; every other code page gets English.
bool Gbk()
{
    return gProgramCodePage == 936;
}

void CopyUpdateAddress()
{
    // Does nothing without index 2; the clipboard is opened for the main window, not this one.
    if (gUpdateInfo.size() > 2)
        PutTextOnClipboard(gMainWindowHandle, CodePageToWide(gUpdateInfo[2], 0).View());
}

void OpenUpdateAddress(HWND window)
{
    if (gUpdateInfo.size() < 3)
        return;
    // The copy below runs whether or not the browser started, so the address always reaches the
    // clipboard when it exists.
    if (!OpenInInternetExplorer(gUpdateInfo[2]))
        MessageBoxWide(Gbk() ? W(u"打开IE失败，请将网址复制到常用浏览器中访问下载地址。")
                             : W(u"Please copy into your browser to access the download address."),
                       MB_OK, W(u"Open IE fails！"), window);
    CopyUpdateAddress();
}

void OnCreated(HWND window)
{
    AddControl(window, L"EDIT", W(u""), ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL, 6, 6, 304, 96,
               kUpdateTextId, WS_EX_CLIENTEDGE);
    AddControl(window, L"BUTTON", Gbk() ? W(u"打开下载页面") : W(u"Access URL"), WS_TABSTOP | BS_PUSHBUTTON, 6, 110,
               100, 24, kUpdateAccessId);
    AddControl(window, L"BUTTON", Gbk() ? W(u"复制下载网址") : W(u"Copy URL"), WS_TABSTOP | BS_PUSHBUTTON, 110, 110,
               100, 24, kUpdateCopyId);
    AddControl(window, L"BUTTON", W(u"Close"), WS_TABSTOP | BS_PUSHBUTTON, 214, 110, 96, 24, kUpdateCloseId);
    // With exactly two entries the window still opens, but the text box stays empty.
    if (gUpdateInfo.size() > 2) {
        std::u16string text = Gbk() ? u"当前版本: " : u"Current version: ";
        // The version and the address are read as code page 936 whatever the program's code page,
        // while the notes are read as UTF-8.
        text += CodePageToWide(gProgramVersion, 936).View();
        text += Gbk() ? u"\r\n最新版本: " : u"\r\nLatest version: ";
        text += CodePageToWide(gUpdateInfo[1], 936).View();
        text += u"\r\n\r\n";
        text += CodePageToWide(gUpdateInfo[2], 936).View();
        text += u"\r\n\r\n";
        if (gUpdateInfo.size() > 3) {
            std::string notes = gUpdateInfo[3];
            // The next search starts two past the hit, after the inserted "\r\n". For "a^b^c", the
            // hit at 1 gives "a\r\nb^c", and the search from 3 finds the next "^" at 4.
            for (std::size_t at = notes.find('^'); at != std::string::npos; at = notes.find('^', at + 2))
                notes.replace(at, 1, "\r\n");
            text += Utf8ToWide(notes, true).View();
        }
        SetWindowTextW(GetDlgItem(window, kUpdateTextId), reinterpret_cast<const wchar_t*>(text.c_str()));
    }
    // The window is created at 0,0, so centring on the main window is what places it.
    CentreOnWindow(window, gMainWindowHandle);
}

LRESULT CALLBACK UpdateNoticeProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        OnCreated(window);
        return 0;
    case WM_COMMAND:
        // Only button clicks are handled; any other notification falls through to DefWindowProcW.
        if (HIWORD(wp) != BN_CLICKED)
            break;
        if (LOWORD(wp) == kUpdateAccessId)
            OpenUpdateAddress(window);
        else if (LOWORD(wp) == kUpdateCopyId)
            CopyUpdateAddress();
        else if (LOWORD(wp) == kUpdateCloseId)
            DestroyWindow(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wp, lp);
}

} // namespace

// A replaceable function pointer that starts at the Program Files lookup.
std::wstring (*gInternetExplorerPath)() = ProgramFilesInternetExplorer;

void OpenUpdateNoticeWindow(HWND owner)
{
    // Fewer than two entries, or a failed class registration, means nothing is shown.
    if (gUpdateInfo.size() < 2 || !RegisterAuxWindowClass(kUpdateNoticeWindowClass, UpdateNoticeProc))
        return;
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, kUpdateNoticeWindowClass, L"Updated version",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 324, 173, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window)
        RunModalWindow(window, owner);
}

bool OpenInInternetExplorer(const std::string& address)
{
    const std::wstring program = gInternetExplorerPath();
    if (program.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(program.c_str());
    // A missing path and a folder of that name both count as not installed.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // The program path and the address are each quoted, so spaces in either stay within one
    // argument; the result is whatever the detached start reports.
    const std::wstring line = L"\"" + program + L"\" \"" + CodePageToWide(address, 0).WStr() + L"\"";
    return gStartDetachedProcess(program, line);
}
