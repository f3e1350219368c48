// Glimra's one window: shows a texture through the graphics module, pans, turns and zooms
// it with the mouse, opens another file and exports the loaded texture. The window and its
// state are program-wide, one per process.
#pragma once
#ifdef _WIN32
#include "Graphics2DDevice.h"
#include "Graphics2DSprite.h"
#include "TextureViewState.h"
#include "core/text/WideText.h"

#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

// The file dialogs, message boxes and the pop-up menu of the viewer: the system's, or the
// answers of a test.
class TextureViewerPrompts {
public:
    virtual ~TextureViewerPrompts() = default;
    // presetName, when given, replaces the name the dialog offers; otherwise it offers the
    // one it last held. The chosen path, or none when cancelled.
    virtual std::optional<WideText> ChooseFileToOpen(HWND owner, const std::optional<WideText>& presetName) = 0;
    virtual std::optional<WideText> ChooseExportFile(HWND owner, const WideText& filter, const WideText& extension,
                                                     const WideText& proposedName) = 0;
    // MessageBoxWide's answer: the button's id minus 1 (5 Yes).
    virtual int ShowMessage(HWND owner, const WideText& text, UINT style) = 0;
    // The chosen command id, 0 when the menu was dismissed.
    virtual int TrackMenu(HWND owner, HMENU menu, POINT screenPoint) = 0;
};
// Null restores the system's.
void SetTextureViewerPrompts(TextureViewerPrompts* prompts);

// Command ids of the pop-up menu; an export item is kExportCommandBase + its format index.
inline constexpr int kOpenCommand = 1;
inline constexpr int kExportCommandBase = 100;

extern std::vector<WideText> gTextureViewerArgs;
extern WideText gTextureViewerName;
extern WideText gTextureViewerPath;
extern Graphics2DSprite gTextureViewerSprite;
extern Graphics2DDevice gTextureViewerDevice;
extern TextureViewState gTextureViewState;

// The arguments of a command line, program path left out; a quoted one arrives whole.
[[nodiscard]] std::vector<WideText> ParseTextureViewerArguments(const wchar_t* commandLine);

// The start routine: arguments from the command line, the angle table, the window, then
// the render loop and the message loop until the window is gone. The exit code.
int RunTextureViewer();
// Its first steps with given arguments: the window shown (its first activation creates the
// device and opens argument 1). Null when the window could not be made.
HWND OpenTextureViewer(std::vector<WideText> args);
// Frees the viewer's objects, then the graphics module's.
void DestroyAllTextureViewerGlobals();

bool OpenTextureFile(const WideText& path);
// Asks for a file and writes the loaded texture in format `formatIndex`; true when written.
bool ExportTexture(int formatIndex);
// False when the device was found lost (the frame is not shown).
bool RenderTextureFrame();
// While the loop runs: the pending messages handled, then a frame when something shown
// changed (at most one every 17 ms), else a wait for the next message.
void RunRenderLoop();
// Captures the mouse for the window, or releases it for none.
void SetMouseCapture(HWND window);
// The work area's size of the monitor; fallback when the system knows no such monitor.
[[nodiscard]] int GetWorkAreaWidth(HMONITOR monitor, int fallback = 0);
[[nodiscard]] int GetWorkAreaHeight(HMONITOR monitor, int fallback = 0);
// Blur behind the window through the Desktop Window Manager, when the system has one and
// composition is on; true when composition is on (always true when switching off).
bool EnableBlurBehind(HWND window, bool switchOff = false);
#endif
