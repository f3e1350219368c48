// Screenshot helper (not shipped): Kestrin's window over a generated archive, in the list or
// the tree view. KestrinShot.exe <list|tree> <scratch folder> [blur]; the view has the focus,
// or with "blur" another window has it.
#include "Ba2BrowserWindow.h"
#include "core/files/FileIo.h"
#include "core/ui/UiResources.h"
#include "gamedata/testing/ArchiveWriter.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Filler data of n bytes, all set to 0x5A, only so that each texture has a chunk to store.
std::vector<std::uint8_t> Chunk(std::size_t n) { return std::vector<std::uint8_t>(n, 0x5A); }

// Height comes before width here; each texture gets one 64-byte chunk.
Ba2TextureEntry Texture(std::string name, std::uint16_t height, std::uint16_t width, std::uint8_t format)
{
    Ba2TextureEntry t;
    t.name = std::move(name);
    t.height = height;
    t.width = width;
    t.format = format;
    t.chunks = {Chunk(64)};
    return t;
}

// Eleven textures in several folders; one path writes its folders in lower case while the rest
// capitalise them, and one file name is given as escaped bytes rather than ASCII.
std::vector<std::uint8_t> ShotArchive()
{
    return WriteBa2Textures({
                                Texture("Textures\\Armor\\Power\\Helmet_d.dds", 2048, 2048, 71),
                                Texture("Textures\\Armor\\Power\\Helmet_n.dds", 1024, 1024, 98),
                                Texture("Textures\\Armor\\Power\\Helmet_s.dds", 1024, 1024, 77),
                                Texture("Textures\\Armor\\Leather\\Boots_d.dds", 512, 1024, 71),
                                Texture("Textures\\Weapons\\Pistol\\Slide_d.dds", 1024, 512, 71),
                                Texture("Textures\\Weapons\\Pistol\\Grip_n.dds", 256, 256, 98),
                                Texture("textures\\weapons\\rifle\\stock_d.dds", 2048, 1024, 71),
                                Texture("Textures\\Interface\\\xE5\x9B\xBE\xE6\xA0\x87.dds", 128, 128, 87),
                                Texture("Textures\\Landscape\\Grass01.dds", 512, 512, 71),
                                Texture("Textures\\Sky\\Clouds.dds", 1024, 2048, 98),
                                Texture("Textures\\Effects\\Glow.dds", 64, 64, 28),
                            })
        .bytes;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    // args[0] is the program itself, so a view name and a scratch folder are both required;
    // otherwise the exit code is 2.
    if (count < 3)
        return 2;
    const std::wstring view = args[1];
    const std::filesystem::path archive = std::filesystem::path(args[2]) / L"Textures - Main.ba2";
    const auto bytes = ShotArchive();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the browser is created.
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EnableDpiAwareness();
    Ba2BrowserOptions options;
    // The same command line Kestrin.exe would receive, plus a second quoted argument that names
    // one stored entry in lower case.
    options.commandLine = WideText::FromWide(L"Kestrin.exe \"" + archive.wstring() + L"\" \"textures\\armor\\power\\helmet_n.dds\"");
    auto browser = Ba2BrowserWindow::Create(std::move(options));
    if (!browser)
        return 1;
    MSG msg{};
    // Dispatches what is already queued without waiting, so the window has handled its start-up
    // messages before any view change.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (view == L"tree") {
        browser->OnToolbarCommand(kCommandTreeView);
        HWND tree = browser->Tree();
        // Expands the second level only, meaning every child of each root item; the roots
        // themselves are left as they are.
        for (HTREEITEM top = TreeView_GetRoot(tree); top; top = TreeView_GetNextSibling(tree, top)) {
            for (HTREEITEM item = TreeView_GetChild(tree, top); item; item = TreeView_GetNextSibling(tree, item))
                TreeView_Expand(tree, item, TVE_EXPAND);
        }
        // Each step takes a first child, so the selection lands three levels below the first root.
        HTREEITEM armor = TreeView_GetChild(tree, TreeView_GetRoot(tree));
        HTREEITEM power = TreeView_GetChild(tree, armor);
        TreeView_SelectItem(tree, TreeView_GetChild(tree, power));
    }
    // The focus is placed once the window is up and active (activation moves it again): in the
    // view, as after a click there; with "blur" then in another window, as when the user has
    // gone elsewhere, so the view and the window both lose it.
    const bool blur = count > 3 && std::wstring(args[3]) == L"blur";
    // A thread timer with no window: its WM_TIMER arrives with hwnd null and wParam equal to the
    // returned id, which is how the loop below tells it apart.
    const UINT_PTR timer = SetTimer(nullptr, 0, 1500, nullptr);
    HWND other = nullptr;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) {
            // Killed at once, so the focus is placed only once, 1.5 s after start-up.
            KillTimer(nullptr, timer);
            SetForegroundWindow(browser->Handle());
            SetFocus(view == L"tree" ? browser->Tree() : browser->List());
            if (blur) {
                other = CreateWindowExW(0, L"EDIT", L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE | ES_MULTILINE,
                                        820, 560, 190, 150, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
                SetForegroundWindow(other);
                SetFocus(other);
            }
            // The timer message is consumed here and never dispatched.
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (other)
        DestroyWindow(other);
    return 0;
}
