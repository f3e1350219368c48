/*
 * Runs the texture viewer's single window on Win32 and routes its input into a shared view state
 * that a render loop draws from. RunTextureViewer parses the command line and calls
 * OpenTextureViewer to create the window. On its first activation the window creates the graphics
 * device, opens the first argument and starts the render loop. Mouse messages change
 * gTextureViewState through PressLeft, MoveMouse and related calls, and set frameDue.
 * RunRenderLoop draws a frame with RenderTextureFrame only while frameDue is set. File dialogs,
 * message boxes and the pop-up menu go through Prompts(), so a test can supply the answers instead
 * of the system.
 */
#include "TextureViewWindow.h"

#include "Graphics2DLog.h"
#include "core/files/FileIo.h"
#include "core/files/PathHelpers.h"
#include "core/files/SystemServices.h"
#include "core/text/CodePage.h"
#include "core/ui/FileDialog.h"
#include "core/ui/MonitorPlacement.h"
#include "core/ui/UiHandles.h"
#include "core/ui/WindowBase.h"

#include <dwmapi.h>
#include <shellapi.h>
#include <windowsx.h>

#include <memory>

// Only the first argument is ever opened, in OnFirstActivate.
std::vector<WideText> gTextureViewerArgs;
WideText gTextureViewerName;
// The last path passed to OpenTextureFile, kept even when loading it failed; the hint text, the
// open dialog's preset and the proposed export name all start from it.
WideText gTextureViewerPath;
Graphics2DSprite gTextureViewerSprite;
Graphics2DDevice gTextureViewerDevice;
// Reset to its defaults by OpenTextureViewer and by DestroyAllTextureViewerGlobals; every flag the
// loops test lives here.
TextureViewState gTextureViewState;

namespace {

constexpr wchar_t kWindowClass[] = L"Glimra";

WideText Text(std::u16string_view s) { return WideText(s); }

// Wraps the path in double quotes for messages, so a path with spaces reads as one name.
WideText Quoted(const WideText& path) { return WideText(u"\"" + path.Str() + u"\""); }

// The folder part of a path ("" for a bare name).
WideText FolderOf(const WideText& path)
{
    // Splits at the last backslash or slash, so "a\\b.png" gives "a" and "b.png" gives "".
    std::u16string s = path.Str();
    std::size_t slash = s.find_last_of(u"\\/");
    return WideText(slash == std::u16string::npos ? std::u16string() : s.substr(0, slash));
}

class SystemPrompts : public TextureViewerPrompts {
public:
    // Sets up the open dialog once with no folder or name; a later call without a preset reuses
    // whatever the dialog last held.
    SystemPrompts() { open_.Setup(kOpenCaption, kOpenFilter, 1, {}, {}, {}, 0); }
    std::optional<WideText> ChooseFileToOpen(HWND owner, const std::optional<WideText>& presetName) override
    {
        // A preset reconfigures the dialog so that it starts in the preset's folder with the
        // preset as its name.
        if (presetName)
            open_.Setup(kOpenCaption, kOpenFilter, 1, FolderOf(*presetName), *presetName, {}, 0);
        if (!open_.ShowOpen(owner))
            return std::nullopt;
        return open_.FileName();
    }
    std::optional<WideText> ChooseExportFile(HWND owner, const WideText& filter, const WideText& extension,
                                             const WideText& proposedName) override
    {
        // "PNG|*.png" gives the caption "Export the texture as PNG".
        const std::u16string kind = filter.Str().substr(0, filter.Str().find(u'|'));
        save_.Setup(WideText(u"Export the texture as " + kind), filter, 1, FolderOf(proposedName), proposedName,
                    extension, 0);
        if (!save_.ShowSave(owner))
            return std::nullopt;
        return save_.FileName();
    }
    int ShowMessage(HWND owner, const WideText& text, UINT style) override
    {
        // Every message box is captioned with the program name.
        return MessageBoxWide(text, style, gTextureViewerName, owner);
    }
    int TrackMenu(HWND owner, HMENU menu, POINT p) override
    {
        // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed,
        // instead of posting WM_COMMAND.
        return static_cast<int>(
            TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, p.x, p.y, 0, owner, nullptr));
    }

private:
    const WideText kOpenCaption = Text(u"Open a texture");
    const WideText kOpenFilter = Text(u"Textures|*.dds;*.bmp;*.jpg;*.tga;*.png;*.ppm;*.dib;*.hdr;*.pfm");
    FileDialog open_;
    FileDialog save_;
};

TextureViewerPrompts* gTestPrompts = nullptr;

TextureViewerPrompts& Prompts()
{
    static SystemPrompts system;
    // A test's prompts win while set; a null pointer falls back to the function-local system
    // prompts, which are built on first use.
    return gTestPrompts ? *gTestPrompts : system;
}

struct MenuTraits {
    static void Free(HMENU h) { DestroyMenu(h); }
};
using UniqueMenu = UniqueUiHandle<HMENU, MenuTraits>;

UniqueMenu BuildPopupMenu()
{
    UniqueMenu menu(CreatePopupMenu());
    HMENU exportMenu = CreatePopupMenu();
    // Items are appended in kExportMenuOrder, while each id still encodes the format's table
    // index, so menu position and format index are independent.
    for (int index : kExportMenuOrder) {
        std::string_view item = kTextureExportFormatTable[std::size_t(index)].menuText;
        // Each menu text is widened one char at a time into a wstring.
        AppendMenuW(exportMenu, MF_STRING, UINT_PTR(kExportCommandBase + index),
                    std::wstring(item.begin(), item.end()).c_str());
    }
    AppendMenuW(menu.Get(), MF_STRING, kOpenCommand, L"Open");
    AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    // Appended as a popup, the export submenu belongs to the top menu and is destroyed along with
    // it by DestroyMenu.
    AppendMenuW(menu.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(exportMenu), L"Export");
    return menu;
}

void ShowFailure(HWND owner, const std::u16string& text)
{
    Prompts().ShowMessage(owner, WideText(text), MB_OK | MB_ICONWARNING);
}

class TextureViewWindow : public WindowBase {
public:
    bool Create()
    {
        // Designed at 640 x 480; OnCreate makes the client area square on the work area.
        return CreateWindowOfClass(kWindowClass, 0, WS_OVERLAPPEDWINDOW, gTextureViewerName.WStr().c_str(),
                                   CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                                   static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }

protected:
    bool OnCreate(const CREATESTRUCTW&) override
    {
        HWND w = Handle();
        HMONITOR monitor = FindWindowMonitor(w);
        int workWidth = GetWorkAreaWidth(monitor);
        int workHeight = GetWorkAreaHeight(monitor);
        RECT work{};
        RECT bounds{};
        GetMonitorBounds(monitor, bounds, &work);
        RECT r{};
        GetWindowRect(w, &r);
        int width = r.right - r.left;
        int height = r.bottom - r.top;
        RECT client{};
        GetClientRect(w, &client);
        // On a landscape work area the window takes the full height and its width is set to outer
        // width minus client width plus client height. For example, a 640-wide window with a 624 x
        // 700 client becomes 640 - 624 + 700 = 716 wide, so the client is 700 x 700. A portrait
        // area does the same with the full width instead.
        if (workWidth > workHeight) {
            height = workHeight;
            SetWindowPos(w, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            GetClientRect(w, &client);
            width = width - client.right + client.bottom;
        } else {
            width = workWidth;
            SetWindowPos(w, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            GetClientRect(w, &client);
            height = height - client.bottom + client.right;
        }
        // Called before the final SetWindowPos; its result is ignored, so the window works the
        // same without composition.
        EnableBlurBehind(w);
        // Centred at the top of the work area (its origin is not 0, 0 on every monitor).
        SetWindowPos(w, nullptr, work.left + (workWidth - width) / 2, work.top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowTextW(w, gTextureViewerName.WStr().c_str());
        // The menu lives as long as the window and is shown on a right click.
        menu_ = BuildPopupMenu();
        return true;
    }

    std::optional<LRESULT> OnCommand(WORD id, WORD, HWND) override
    {
        if (id == kOpenCommand) {
            OnOpen();
            return 0;
        }
        // Export ids are kExportCommandBase plus the table index; for example, id 102 gives index
        // 2. Ids outside the table are left to the default handling.
        int index = int(id) - kExportCommandBase;
        if (index >= 0 && index < int(kTextureExportFormatTable.size())) {
            ExportTexture(index);
            return 0;
        }
        return std::nullopt;
    }

    // Uncovered, restored or resized: the render loop draws the picture again.
    void OnPaint(HDC) override
    {
        // Before the device exists there is nothing to draw, so no frame is requested.
        if (gTextureViewState.deviceReady)
            gTextureViewState.frameDue = true;
    }
    void OnSize(int, int) override { gTextureViewState.frameDue = true; }

    void OnDestroy() override
    {
        // Clearing loopRunning first lets RunRenderLoop return so that the message loop can take
        // the quit message.
        gTextureViewState.loopRunning = false;
        PostQuitMessage(0);
    }

    std::optional<LRESULT> OnMessage(UINT msg, WPARAM wp, LPARAM lp) override
    {
        HWND w = Handle();
        ClientPoint p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT client{};
        GetClientRect(w, &client);
        TextureViewState& s = gTextureViewState;
        switch (msg) {
        case WM_ACTIVATE:
            // The device is created only on the first activation, so later activations do nothing.
            if (LOWORD(wp) != WA_INACTIVE && !activated_) {
                activated_ = true;
                OnFirstActivate();
            }
            return std::nullopt;
        case WM_ERASEBKGND:
            // Frames cover the whole client area; erasing between them only flickers.
            if (s.deviceReady)
                return 1;
            return std::nullopt;
        case WM_LBUTTONDOWN:
            // When PressLeft returns true, the mouse is captured so the drag keeps its moves
            // outside the window; otherwise a left click opens a file dialog.
            if (PressLeft(s, p, client.right, client.bottom)) {
                SetMouseCapture(w);
            } else if (auto file = Prompts().ChooseFileToOpen(w, std::nullopt)) {
                s.textureLoaded = OpenTextureFile(*file);
            }
            return 0;
        case WM_LBUTTONUP:
            ReleaseLeft(s);
            SetMouseCapture(nullptr);
            return 0;
        case WM_MOUSEMOVE:
            MoveMouse(s, p, client.right, client.bottom);
            return 0;
        case WM_RBUTTONDOWN:
            // The system's drag rectangle tells a click from the start of a turn.
            PressRight(s, p, {GetSystemMetrics(SM_CXDRAG) / 2, GetSystemMetrics(SM_CYDRAG) / 2});
            SetMouseCapture(w);
            return 0;
        case WM_RBUTTONUP: {
            bool click = ReleaseRight(s);
            SetMouseCapture(nullptr);
            // Only a click, not a turn, opens the menu, at the cursor's screen position.
            if (!click)
                return 0;
            POINT cursor{};
            GetCursorPos(&cursor);
            // A chosen id goes through OnCommand just as a WM_COMMAND would; 0, a dismissed menu,
            // does nothing.
            if (int id = Prompts().TrackMenu(w, menu_.Get(), cursor))
                OnCommand(WORD(id), 0, nullptr);
            return 0;
        }
        case WM_MOUSEWHEEL:
            TurnWheel(s, GET_WHEEL_DELTA_WPARAM(wp));
            return 0;
        case WM_LBUTTONDBLCLK:
            ResetView(s);
            return 0;
        default:
            return std::nullopt;
        }
    }

private:
    void OnFirstActivate()
    {
        TextureViewState& s = gTextureViewState;
        // The back buffer has the same fixed size on both sides, whatever the window's size.
        s.deviceReady = gTextureViewerDevice.Initialize(Handle(), false, kViewBackBufferSize, kViewBackBufferSize);
        if (!s.deviceReady)
            ShowFailure(Handle(), u"Glimra cannot show textures: " +
                                      Utf8ToWide(gTextureViewerDevice.FailureReason(), true).Str() + u".");
        // The view starts centred at 1024, 1024 at zoom 1.
        s.centreX = s.centreY = 1024;
        s.zoomX = s.zoomY = 1;
        if (!gTextureViewerArgs.empty())
            s.textureLoaded = OpenTextureFile(gTextureViewerArgs.front());
        // Without a device the render loop never starts, and RunTextureViewer only waits on
        // messages.
        if (s.deviceReady)
            s.loopRunning = true;
    }

    void OnOpen()
    {
        WideText preset = gTextureViewerPath;
        // With no path opened yet, the dialog starts in the program's folder: the name "\\." after
        // it makes FolderOf give that folder back.
        if (WideLength(preset) == 0)
            preset = WideText(FromFsPath(ProgramFolderPath()).Str() + u"\\.");
        if (auto file = Prompts().ChooseFileToOpen(Handle(), preset))
            gTextureViewState.textureLoaded = OpenTextureFile(*file);
    }

    bool activated_ = false;
    UniqueMenu menu_;
};

std::unique_ptr<TextureViewWindow> gTextureViewWindow;

HWND ViewerWindow() { return gTextureViewWindow ? gTextureViewWindow->Handle() : nullptr; }

} // namespace

void SetTextureViewerPrompts(TextureViewerPrompts* prompts) { gTestPrompts = prompts; }

std::vector<WideText> ParseTextureViewerArguments(const wchar_t* commandLine)
{
    std::vector<WideText> args;
    int count = 0;
    // A null argv yields no arguments.
    LPWSTR* argv = CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return args;
    // Index 0, the program path, is skipped; the array is freed with LocalFree after copying.
    for (int i = 1; i < count; ++i)
        args.push_back(WideText::FromWide(argv[i]));
    LocalFree(argv);
    return args;
}

HWND OpenTextureViewer(std::vector<WideText> args)
{
    gTextureViewerArgs = std::move(args);
    // Built before the window exists, so it is ready for any mouse message.
    BuildAngleTable();
    gTextureViewerName = Text(u"Glimra");
    gTextureViewState = {};
    gTextureViewWindow = std::make_unique<TextureViewWindow>();
    if (!gTextureViewWindow->Create()) {
        // A failed creation drops the window object, so ViewerWindow() gives null afterwards.
        gTextureViewWindow.reset();
        return nullptr;
    }
    HWND w = gTextureViewWindow->Handle();
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    return w;
}

int RunTextureViewer()
{
    if (!OpenTextureViewer(ParseTextureViewerArguments(GetCommandLineW())))
        return 1;
    MSG msg{};
    int code = 0;
    for (;;) {
        // While the render loop runs, it handles all messages itself; this loop takes over only
        // after it returns.
        if (gTextureViewState.loopRunning) {
            RunRenderLoop();
            continue;
        }
        int got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessageW returns 0 for WM_QUIT, giving its exit code, and -1 on error, which
            // gives 1.
            code = got == 0 ? int(msg.wParam) : 1;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DestroyAllTextureViewerGlobals();
    return code;
}

void RunRenderLoop()
{
    TextureViewState& s = gTextureViewState;
    while (s.loopRunning) {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The quit is posted again so that RunTextureViewer's GetMessageW receives it and ends
            // the program.
            if (msg.message == WM_QUIT) {
                // Left for the message loop, which ends the program.
                s.loopRunning = false;
                PostQuitMessage(int(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // A dispatched message, such as WM_DESTROY, may have stopped the loop.
        if (!s.loopRunning)
            return;
        if (s.frameDue) {
            s.frameDue = false;
            // A lost device owes the frame until it can show it again.
            if (!RenderTextureFrame())
                s.frameDue = true;
            // At most one frame per 17 ms: a drag's moves between frames make one frame.
            Sleep(17);
        } else {
            // Nothing changed: no frame until a message brings a change.
            WaitMessage();
        }
    }
}

void DestroyAllTextureViewerGlobals()
{
    // The window goes first, while the objects its handlers use still exist; the graphics module's
    // log is cleared last.
    gTextureViewWindow.reset();
    gTextureViewerArgs.clear();
    gTextureViewerName = {};
    gTextureViewerPath = {};
    gTextureViewerSprite = {};
    gTextureViewState = {};
    gTextureViewerDevice = {};
    gGraphics2DLog = {};
}

bool OpenTextureFile(const WideText& path)
{
    // The path and the title change before loading, so a failure still names the file asked for.
    gTextureViewerPath = path;
    // Shown or not, the picture changes: the new one, or none.
    gTextureViewState.frameDue = true;
    SetWindowTextW(ViewerWindow(), WideText(gTextureViewerName.Str() + u" -> " + path.Str()).WStr().c_str());
    // A failed load leaves the sprite without a texture, and RenderTextureFrame then shows the
    // hint text built from this path and the load failure.
    if (gTextureViewerSprite.Load(gTextureViewerDevice, path, 1, 1))
        return true;
    ShowFailure(ViewerWindow(), CannotOpenTextureText(path.View(),
                                                      Utf8ToWide(gTextureViewerSprite.LoadFailure(), true).View(),
                                                      GetACP()));
    return false;
}

bool ExportTexture(int formatIndex)
{
    HWND owner = ViewerWindow();
    std::string_view ext = kTextureExportFormatTable[std::size_t(formatIndex)].extension;
    WideText extension(std::u16string(ext.begin(), ext.end()));
    auto chosen = Prompts().ChooseExportFile(owner, WideText(ExportFilter(ext)), extension,
                                             WideText(ProposedExportName(gTextureViewerPath.View(), ext,
                                                                         [](std::u16string_view name) {
                                                                             return GetFileAttributesW(WideText(name).WStr().c_str()) !=
                                                                                    INVALID_FILE_ATTRIBUTES;
                                                                         })));
    if (!chosen)
        return false;
    // Refuses to overwrite the file on display; with nothing opened yet, no name can match.
    if (WideLength(gTextureViewerPath) > 0 && PathTextEqual(chosen->View(), gTextureViewerPath.View())) {
        ShowFailure(owner, u"Cannot save over " + Quoted(*chosen).Str() + u": it is the texture being shown.");
        return false;
    }
    DWORD attributes = GetFileAttributesW(chosen->WStr().c_str());
    // By the header's rule, ShowMessage returns the button id minus 1, so Yes compares against
    // IDYES - 1. Any other answer cancels.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        Prompts().ShowMessage(owner, WideText(Quoted(*chosen).Str() + u" already exists.\r\nReplace it?"),
                              MB_YESNO | MB_ICONQUESTION) != IDYES - 1)
        return false;
    // The sprite's texture is bound first, because the device saves the texture that is bound.
    gTextureViewerDevice.BindTexture(gTextureViewerSprite.Texture());
    Graphics2DSaveResult saved = gTextureViewerDevice.SaveTextureToFile(*chosen, formatIndex);
    if (!saved.ok)
        ShowFailure(owner, u"Cannot save " + Quoted(*chosen).Str() + u": " + Utf8ToWide(saved.reason, true).Str() + u".");
    return saved.ok;
}

bool RenderTextureFrame()
{
    Graphics2DDevice& device = gTextureViewerDevice;
    device.BeginScene();
    // Alpha 20 lets the blurred desktop show through where composition is on.
    device.Clear(20, 0, 0, 0);
    // The sprite is placed from the current pan, turn and zoom before each draw.
    PlaceSprite(gTextureViewState, gTextureViewerSprite);
    gTextureViewerSprite.Draw(device);
    // Nothing to show: what to do, or why the texture asked for is not shown.
    if (!gTextureViewerSprite.HasTexture())
        device.DrawCentredText(WideText(ViewerHintText(gTextureViewerPath.View(),
                                                       Utf8ToWide(gTextureViewerSprite.LoadFailure(), true).View(),
                                                       GetACP())),
                               0xFFD0D0D0);
    // Any result other than a lost device counts as shown.
    if (device.EndSceneAndPresent() != Graphics2DPresent::kLost)
        return true;
    // After recovery it returns false, so RunRenderLoop sets frameDue again and the frame is drawn
    // on a later pass.
    device.RecoverLostDevice();
    return false;
}

void SetMouseCapture(HWND window)
{
    DWORD self = GetCurrentThreadId();
    // For a null window, the owner is this thread itself, so no input queues are attached.
    DWORD owner = window ? GetWindowThreadProcessId(window, nullptr) : self;
    bool attach = owner != self;
    // Capture is set only through the input queue of the window's own thread, so the queues are
    // joined for the call and parted afterwards.
    if (attach)
        AttachThreadInput(self, owner, TRUE);
    if (window)
        SetCapture(window);
    else
        ReleaseCapture();
    if (attach)
        AttachThreadInput(self, owner, FALSE);
}

int GetWorkAreaWidth(HMONITOR monitor, int fallback)
{
    RECT bounds{}, work{};
    // Both work-area helpers return fallback when GetMonitorBounds fails, leaving the rectangles
    // unused.
    return GetMonitorBounds(monitor, bounds, &work) ? int(work.right - work.left) : fallback;
}

int GetWorkAreaHeight(HMONITOR monitor, int fallback)
{
    RECT bounds{}, work{};
    return GetMonitorBounds(monitor, bounds, &work) ? int(work.bottom - work.top) : fallback;
}

bool EnableBlurBehind(HWND window, bool switchOff)
{
    using IsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
    using EnableBlur = HRESULT(WINAPI*)(HWND, const DWM_BLURBEHIND*);
    // Looked up by name: systems without the Desktop Window Manager have no such library.
    static UniqueModule dwm(LoadLibraryW(L"dwmapi.dll"));
    auto isEnabled = dwm ? reinterpret_cast<IsCompositionEnabled>(
                               reinterpret_cast<void*>(GetProcAddress(dwm.Get(), "DwmIsCompositionEnabled")))
                         : nullptr;
    auto enable = dwm ? reinterpret_cast<EnableBlur>(
                            reinterpret_cast<void*>(GetProcAddress(dwm.Get(), "DwmEnableBlurBehindWindow")))
                      : nullptr;
    DWM_BLURBEHIND blur{};
    blur.dwFlags = DWM_BB_ENABLE;
    // Switching off is attempted even without composition and reports true whether or not the call
    // exists.
    if (switchOff) {
        blur.fEnable = FALSE;
        if (enable)
            enable(window, &blur);
        return true;
    }
    blur.fEnable = TRUE;
    BOOL composition = FALSE;
    // A failed query counts as composition off, so blur is not requested.
    if (isEnabled && FAILED(isEnabled(&composition)))
        composition = FALSE;
    if (composition && enable)
        enable(window, &blur);
    return composition != FALSE;
}
