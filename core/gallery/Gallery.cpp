// A window with one of each control the toolkit makes, filled with Chinese and English
// texts, to look at the controls as a user sees them. A test program, not a product.
#include "core/ui/ImageList.h"
#include "core/ui/ListView.h"
#include "core/ui/NativeWindows.h"
#include "core/ui/RichEdit.h"
#include "core/ui/StatusArea.h"
#include "core/ui/Toolbar.h"
#include "core/ui/TreeView.h"
#include "core/ui/UiResources.h"
#include "core/ui/WindowBase.h"
#include "core/testing/IcoFixture.h"

#include <windows.h>

namespace {

// Top-level window that builds every sample control in OnCreate and ends the message loop when it
// is destroyed.
class GalleryWindow : public WindowBase {
public:
    bool Open()
    {
        // The window class is OrvGallery and the window is 1000 by 740; a false result makes
        // wWinMain exit with 1.
        return CreateWindowOfClass(L"OrvGallery", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"控件 Gallery", 0, 0, 1000, 740,
                                   nullptr, nullptr);
    }

protected:
    bool OnCreate(const CREATESTRUCTW&) override
    {
        HWND self = Handle();
        // The three solid icons are added in order and get indexes 0, 1 and 2, which the toolbar
        // buttons name through .image.
        icons_.Create(16, 16);
        icons_.AddIcon(IconFromIcoBytes(testing_support::SolidIcoBytes(0, 0, 220)));
        icons_.AddIcon(IconFromIcoBytes(testing_support::SolidIcoBytes(0, 160, 0)));
        icons_.AddIcon(IconFromIcoBytes(testing_support::SolidIcoBytes(200, 0, 0)));

        HWND toolbar = CreateToolbar(self, 10001, 90, 20, {.width = 400, .height = 26});
        // The image list is attached before the buttons that refer to its indexes.
        ToolbarSetImageList(toolbar, icons_.Handle());
        ToolbarInsertButton(toolbar, 1, BTNS_BUTTON | BTNS_SHOWTEXT, {.text = W(u"工具 Tools"), .image = 0, .tooltip = W(u"工具")});
        // TBSTATE_CHECKED makes this check button start out pressed.
        ToolbarInsertButton(toolbar, 2, BTNS_CHECK | BTNS_SHOWTEXT, {.state = TBSTATE_ENABLED | TBSTATE_CHECKED,
                                                     .text = W(u"游戏 Game"), .image = 1});
        ToolbarInsertButton(toolbar, 3, BTNS_BUTTON | BTNS_SHOWTEXT, {.text = W(u"保存 Save"), .image = 2});

        HWND list = CreateListView(self, 10301, {.x = 8, .y = 40, .width = 480, .height = 300});
        ListViewInsertColumn(list, W(u"插件 Plug-in"), {.width = 200});
        ListViewInsertColumn(list, W(u"索引 Index"), {.width = 90});
        ListViewInsertColumn(list, W(u"作者 Author"), {.width = 150});
        const char16_t* rows[][3] = {{u"Skyrim.esm", u"00", u"Bethesda"},
                                     {u"更新.esm", u"01", u"官方 Official"},
                                     {u"武器包 Weapons.esp", u"02", u"张三"},
                                     {u"Unofficial Patch.esp", u"03", u"社区 Community"}};
        // Rows are inserted in order, so row r is at index r when its second and third columns are
        // filled.
        for (int r = 0; r < 4; ++r) {
            // The last row gets state image 1 and the others get 2.
            ListViewInsertItem(list, W(rows[r][0]), std::nullopt, {.stateImage = r == 3 ? 1 : 2});
            ListViewSetItemText(list, r, 1, W(rows[r][1]));
            ListViewSetItemText(list, r, 2, W(rows[r][2]));
        }
        // Row 1 is the one with a Chinese file name.
        SetListViewRowSelected(list, 1);

        HWND tree = CreateTreeView(self, 10201, {.x = 500, .y = 40, .width = 470, .height = 300, .borderKind = 5});
        HTREEITEM meshes = TreeViewInsertItem(tree, TVI_ROOT, W(u"网格 Meshes"));
        TreeViewInsertItem(tree, meshes, W(u"盔甲 armor\\iron\\cuirass.nif"));
        TreeViewInsertItem(tree, meshes, W(u"武器 weapons\\sword.nif"));
        HTREEITEM textures = TreeViewInsertItem(tree, TVI_ROOT, W(u"贴图 Textures"));
        TreeViewInsertItem(tree, textures, W(u"铁剑 ironsword_n.dds"));
        // Both branches are expanded after their children exist.
        TreeViewExpand(tree, meshes);
        TreeViewExpand(tree, textures);

        HWND log = CreateRichEdit(self, 10401, 8, 350, 962, 230);
        // Each log line carries its own colour and effect flags; a trailing \r ends a line, and
        // the last line has none.
        struct Line {
            const char16_t* text;
            COLORREF colour;
            DWORD effects;
        } lines[] = {{u"读取插件 Reading plug-ins...\r", kLogBlack, 0},
                     {u"找到 4 个插件 Found 4 plug-ins\r", kLogGreen, 0},
                     {u"缺少主文件 Missing master: Dawnguard.esm\r", kLogRed, kEffectStrikeOut},
                     {u"压缩记录 Compressed records: 12\r", kLogOrange, 0},
                     {u"字符串表 STRINGS loaded\r", kLogPurple, 0},
                     {u"档案 Skyrim - Meshes.bsa\r", kLogArchiveName, 0},
                     {u"完成 Done", kLogBlueViolet, 0}};
        for (const auto& line : lines)
            RichEditAppendColoured(log, W(line.text), line.colour, line.effects);

        CreateEditBox(self, 10601, {.x = 8, .y = 590, .width = 300, .height = 24, .cueText = W(u"搜索 Search")});
        CreateButton(self, 10501, {.x = 320, .y = 590, .width = 160, .height = 24, .caption = W(u"显示全部 Show all"),
                                   .baseStyle = BS_AUTOCHECKBOX, .horizontalAlign = 1});
        CreateButton(self, 10502, {.x = 490, .y = 590, .width = 120, .height = 26, .caption = W(u"保存 Save")});

        status_.Create(self, 10701, 8, 630, 962, 24);
        // gStatusArea points at the member status_, so OnDestroy clears it before the window
        // object goes away.
        gStatusArea = &status_;
        ShowStatusText(W(u"就绪 Ready"), 0xE03058, true);
        ShowStatusText(W(u"已扫描 3/4 Scanned"), 0x8000, false);
        return true;
    }

    void OnDestroy() override
    {
        gStatusArea = nullptr;
        // Posting WM_QUIT lets RunMessageLoop return, and wWinMain then exits with 0.
        PostQuitMessage(0);
    }

private:
    ImageList icons_;
    StatusArea status_;
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    InitUiResources();
    // The window object lives on the stack for the whole loop, so icons_ and status_ outlive every
    // message.
    GalleryWindow window;
    if (!window.Open())
        return 1;
    RunMessageLoop();
    return 0;
}
