#include "MainMenus.h"

#include "MainForm.h"
#include "core/text/CodePage.h"

#include <array>
#include <vector>

namespace {

enum class Kind { Item, Check, Radio, Separator, SubmenuBegin, SubmenuEnd };

struct MenuRow {
    MainMenu menu;
    Kind kind;
    const char* english;
    int fixedId = 0;  // 0: numbered in table order
};

constexpr MainMenu P = MainMenu::PluginList, S = MainMenu::ListSwitch, R = MainMenu::Record,
                   RL = MainMenu::ResourceList, RT = MainMenu::ResourceTree, NI = MainMenu::NodeInfoTree,
                   LOG = MainMenu::ScanLog, TC = MainMenu::TypeCode, ED = MainMenu::CodeEditors,
                   CA = MainMenu::CodeFileAuto, CO = MainMenu::CodeFileOther, MU = MainMenu::Music,
                   G = MainMenu::GameSupport;
constexpr Kind I = Kind::Item, C = Kind::Check, RA = Kind::Radio, SEP = Kind::Separator,
               SUB = Kind::SubmenuBegin, END = Kind::SubmenuEnd;

// Every pop-up menu of the main window, in the order their captions are written.
const MenuRow kMenuRows[] = {
    {P, I, "Search all selected MOD"},
    {P, I, "Search equip info"},
    {P, I, "Export Equip And Spell Codes ..."},
    {P, SEP, ""},
    {P, I, "Custom Types -> "},
    {P, C, "Code excluded player unavailable", kMenuCodeExcludedUnavailable},
    {P, SEP, ""},
    {P, I, "ESP <- -> ESM"},
    {P, I, "Backup MOD List (Plugins.txt)"},
    {P, I, "Recovery MOD List (Plugins.txt)"},
    {P, SEP, ""},
    {P, C, "Show other MOD"},
    {P, I, "Select All/inverse"},
    {P, I, "Remove all Select"},
    {P, I, "Refresh MOD List"},
    {P, SEP, ""},
    {P, I, "Open file directory"},
    {P, I, "Copy MOD name"},

    {S, C, "Show other MOD"},
    {S, I, "Refresh MOD List"},
    {S, I, "Backup MOD List (Plugins.txt)"},
    {S, I, "Recovery MOD List (Plugins.txt)"},

    {R, I, "Find..."},
    {R, I, "Go to NPC"},
    {R, SEP, ""},
    {R, RA, "Try to Open...", kMenuTryToOpen},
    {R, SEP, ""},
    {R, RA, "Add", kMenuAdd},
    {R, RA, "Equip", kMenuEquip},
    {R, RA, "Remove", kMenuRemove},
    {R, RA, "Placeatme", kMenuPlaceatme},
    {R, RA, "SetAV", kMenuSetAV},
    {R, RA, "SetAC", kMenuSetAC},
    {R, RA, "Modpcs", kMenuModpcs},
    {R, RA, "Modpca", kMenuModpca},
    {R, RA, "ForceAV", kMenuForceAV},
    {R, RA, "MoveTo", kMenuMoveTo},
    {R, RA, "SetEssential", kMenuSetEssential},
    {R, RA, "Prid", kMenuPrid},
    {R, SEP, ""},
    {R, SUB, "Prid After Additional Code"},
    {R, RA, "Prid After Additional [BAT SelectTXT]"},
    {R, RA, "Prid After Additional [SelectTXT\xEF\xBC\x88" "Content\xEF\xBC\x89]"},
    {R, RA, "Not Additional"},
    {R, END, ""},
    {R, SEP, ""},
    {R, I, "Copy FormID"},
    {R, I, "Copy EDID"},
    {R, I, "Copy Name"},
    {R, SEP, ""},
    {R, C, "Items excluded player unavailable", kMenuItemsExcludedUnavailable},
    {R, I, "Batch Edit Weight"},
    {R, I, "Batch Edit defense"},
    {R, SUB, "\xE5\xAF\xBC\xE5\x87\xBA\xE6\x95\xB0\xE6\x8D\xAE\xE6\xAE\xB5"},  // 导出数据段
    {R, I, "\xE5\x8E\x9F\xE6\x9C\x89\xE6\x95\xB0\xE6\x8D\xAE"},                // 原有数据
    {R, I, "\xE8\xA7\xA3\xE5\x8E\x8B\xE6\x95\xB0\xE6\x8D\xAE"},                // 解压数据
    {R, END, ""},

    {RL, I, "Open File"},
    {RL, I, "Open Directory"},
    {RL, SEP, ""},
    {RL, I, "Export File"},
    {RL, SUB, "Export File"},
    {RL, I, "Export NIF only"},
    {RL, I, "Export NIF and they use all textures to the NIF relative file path"},
    {RL, I, "Export NIF and they use all textures to the NIF file directory"},
    {RL, END, ""},
    {RL, SUB, "Export File"},
    {RL, I, "WAV"},
    {RL, I, "XWM"},
    {RL, END, ""},
    {RL, SUB, "Export File"},
    {RL, I, "DDS"}, {RL, I, "BMP"}, {RL, I, "PNG"}, {RL, I, "JPG"}, {RL, I, "TGA"}, {RL, I, "HDR"}, {RL, I, "PFM"},
    {RL, END, ""},
    {RL, SEP, ""},
    {RL, I, "Copy relative path"},
    {RL, I, "Copy absolute path"},

    {RT, I, "Open DDS textures"},
    {RT, I, "Open DDS directory"},
    {RT, SUB, "Export Textures"},
    {RT, I, "DDS"}, {RT, I, "BMP"}, {RT, I, "PNG"}, {RT, I, "JPG"}, {RT, I, "TGA"}, {RT, I, "HDR"}, {RT, I, "PFM"},
    {RT, END, ""},
    {RT, SEP, ""},
    {RT, I, "Copy relative path"},
    {RT, I, "Copy absolute path"},

    {NI, I, "Open File"},
    {NI, I, "Open Directory"},

    {LOG, I, "Copy"},
    {LOG, I, "Copy All Text"},

    {TC, I, "Find..."},
    {TC, I, "Save to orv.txt"},
    {TC, I, "Export TXT ..."},
    {TC, SEP, ""},
    {TC, I, "Copy Selected"},
    {TC, I, "Copy All Text"},
    {TC, SEP, ""},
    {TC, RA, "Add(Item,Spell,Shout,Perk,Music) [FormID] #", kMenuAddFormIdCommand},
    {TC, RA, "Equip(Item,Spell,Shout) [FormID] #"},
    {TC, RA, "Remove(Item,Spell,Shout,Perk,Music) [FormID] #"},
    {TC, RA, "Placeatme [Item|NPC|Container]"},
    {TC, RA, "SetAV [ActorValueInfo] #"},
    {TC, RA, "SetAC [Skill] #"},
    {TC, RA, "ModPcS [Skill] #"},
    {TC, RA, "ModPcA [ActorValueInfo] #"},
    {TC, RA, "ForceAV [ActorValueInfo] #"},
    {TC, RA, "MoveTo [Actor]"},
    {TC, RA, "SetEssential [NPC] #"},
    {TC, RA, "Prid [Actor] \xE2\x86\x93 MoveTo Player"},
    {TC, SEP, ""},
    {TC, C, "Make can be edited"},

    {ED, SUB, "Insert command"},
    {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "1"}, {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "2"},
    {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "3"}, {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "4"},
    {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "5"}, {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "6"},
    {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "7"}, {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "8"},
    {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "9"}, {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "10"},
    {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "11"}, {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "12"},
    {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "13"}, {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "14"},
    {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "15"}, {ED, I, "\xE5\x91\xBD\xE4\xBB\xA4" "16"},
    {ED, END, ""},
    {ED, SUB, "Bulk edit"},
    {ED, I, "Set number"},
    {ED, I, "Player All Added "},
    {ED, I, "Player All Delete"},
    {ED, I, "Add -> Remove"},
    {ED, I, "Remove -> Add"},
    {ED, END, ""},
    {ED, SEP, ""},
    {ED, I, "Copy"},
    {ED, I, "Copy All Text"},
    {ED, I, "Paste"},
    {ED, I, "Undo"},
    {ED, I, "Cut"},
    {ED, I, "Delete"},
    {ED, I, "Delete All Text"},

    {CA, C, "Read TXT files"},
    {CA, C, "To Not Update List"},
    {CA, SEP, ""},
    {CA, I, "Open TXT directory"},
    {CA, I, "Refresh TXT List"},
    {CA, I, "Add Comment"},
    {CA, I, "Copy the code BAT"},

    {CO, C, "Read TXT files"},
    {CO, C, "To Auto Update List"},
    {CO, SEP, ""},
    {CO, I, "Open TXT directory"},
    {CO, I, "Refresh TXT List"},
    {CO, I, "Create TXT file"},
    {CO, I, "Delete to Recycle"},
    {CO, I, "Add Comment"},
    {CO, I, "Copy the code BAT"},
    {CO, I, "Update Code"},

    {MU, I, "Play music files"},
    {MU, I, "Export WAV"},
    {MU, I, "Export XWM"},
    {MU, I, "Export MP3"},

    {G, C, "GAME1"},
    {G, C, "GAME2"},
    {G, C, "GAME3"},
    {G, C, "GAME4"},
    {G, C, "GAME5"},
};

constexpr int kFirstNumberedId = 20100;

struct MadeItem {
    int id;
    HMENU menu;       // the (sub)menu that holds it
    std::string english;
};

std::array<HMENU, size_t(MainMenu::Count)> gMenus{};
std::vector<MadeItem> gItems;

const MadeItem* FindItem(int id)
{
    for (const auto& item : gItems)
        if (item.id == id)
            return &item;
    return nullptr;
}

WideText FromUtf8(std::string_view s) { return Utf8ToWide(s, true); }

// Captions by language, in the order they are written. An empty Traditional text leaves the
// item as it is; copy rows take the caption of the first item of the same name.
struct CaptionRow {
    const char* english;
    int occurrence;
    const char16_t* simplified;
    const char16_t* traditional;
};

const CaptionRow kCaptionRows[] = {
    {"Search all selected MOD", 1, u"搜索所有勾选的MOD", u"搜索所有勾選的MOD"},
    {"Export Equip And Spell Codes ...", 1, u"导出装备和法术代码 ...", u"導出裝備和法術代碼 ..."},
    {"Search equip info", 1, u"搜索装备信息", u"搜索裝備信息"},
    {"Custom Types -> ", 1, u"自定义类型 -> ", u"自定義類型 -> "},
    {"Show other MOD", 1, u"显示未使用的MOD", u"顯示未使用的MOD"},
    {"Code excluded player unavailable", 1, u"不生成玩家不可用物品的代码", u"不生成玩家不可用物品的代碼"},
    {"Refresh MOD List", 1, u"刷新MOD列表", u"刷新MOD列表"},
    {"Backup MOD List (Plugins.txt)", 1, u"备份MOD列表 (Plugins.txt)", u"備份MOD列表 (Plugins.txt)"},
    {"Recovery MOD List (Plugins.txt)", 1, u"恢复MOD列表 (Plugins.txt)", u"恢復MOD列表 (Plugins.txt)"},
    {"Open file directory", 1, u"打开文件所在目录", u"打開文件所在目錄"},
    {"Select All/inverse", 1, u"全选/反选", u"全選/反選"},
    {"Remove all Select", 1, u"取消所有勾选", u"取消所有勾選"},
    {"Copy MOD name", 1, u"复制MOD名称", u"復制MOD名稱"},
    {"Find...", 1, u"查找...", u"查找..."},
    {"Go to NPC", 1, u"转到角色模板 - NPC", u"轉到角色模板 - NPC"},
    {"Try to Open...", 1, u"尝试打开文件...", u"嘗試打開文件..."},
    {"Copy FormID", 1, u"复制FormID", u"復制FormID"},
    {"Copy EDID", 1, u"复制EDID", u"復制EDID"},
    {"Copy Name", 1, u"复制名称", u"復制名稱"},
    {"Prid After Additional Code", 1, u"Prid 后附加代码", u"Prid 後附加代碼"},
    {"Prid After Additional [BAT SelectTXT]", 1, u"Prid 后附加 [BAT 选中的TXT]", u"Prid 後附加 [BAT 選中的TXT]"},
    {"Prid After Additional [SelectTXT\xEF\xBC\x88" "Content\xEF\xBC\x89]", 1, u"Prid 后附加 [选中的TXT（内容）]",
     u"Prid 後附加 [選中的TXT（內容）]"},
    {"Not Additional", 1, u"不附加", u"不附加"},
    {"Items excluded player unavailable", 1, u"不显示玩家不可用的物品", u"不顯示玩家不可用的物品"},
    {"Batch Edit Weight", 1, u"批量修改重量", u"批量修改重量"},
    {"Batch Edit defense", 1, u"批量修改防御", u"批量修改防禦"},
    {"Open File", 1, u"打开文件", u"打開文件"},
    {"Open Directory", 1, u"打开目录", u"打開目錄"},
    {"Export File", 1, u"导出文件", u"導出文件"},
    {"Export NIF only", 1, u"只导出NIF", u"只導出NIF"},
    {"Export NIF and they use all textures to the NIF relative file path", 1, u"导出NIF和所用贴图到NIF相对路径",
     u"導出NIF和所用貼圖到NIF相對路徑"},
    {"Export NIF and they use all textures to the NIF file directory", 1, u"导出NIF和所用贴图到NIF所在目录",
     u"導出NIF和所用貼圖到NIF所在目錄"},
    {"Copy relative path", 1, u"复制相当路径", u"復制相當路徑"},
    {"Copy absolute path", 1, u"复制绝对路径", u"復制絕對路徑"},
    {"Open DDS textures", 1, u"打开DDS贴图", u"打開DDS貼圖"},
    {"Open DDS directory", 1, u"打开DDS目录", u"打開DDS目錄"},
    {"Export Textures", 1, u"导出贴图", u"導出貼圖"},
    {"Copy relative path", 2, u"复制相对路径", u"復制相對路徑"},
    {"Open File", 2, nullptr, nullptr},
    {"Open Directory", 2, nullptr, nullptr},
    {"Export File", 2, nullptr, nullptr},
    {"Export File", 3, nullptr, nullptr},
    {"Export File", 4, nullptr, nullptr},
    {"Copy absolute path", 2, nullptr, nullptr},
    {"Export TXT ...", 1, u"导出TXT ...", u"導出TXT ..."},
    {"Copy Selected", 1, u"复制选中", u"復制選中"},
    {"Copy All Text", 1, u"复制全部文本", u"復制全部文本"},
    {"Save to orv.txt", 1, nullptr, nullptr},  // names the batch file; written apart
    {"Make can be edited", 1, u"允许编辑", u"允許編輯"},
    {"Copy", 1, u"复制", u"復制"},
    {"Find...", 2, nullptr, nullptr},
    {"Copy FormID", 2, nullptr, nullptr},
    {"Copy EDID", 2, nullptr, nullptr},
    {"Bulk edit", 1, u"批量编辑", u"批量編輯"},
    {"Paste", 1, u"粘贴", u"粘貼"},
    {"Undo", 1, u"撤销", u"撤銷"},
    {"Cut", 1, u"剪切", u"剪切"},
    {"Delete", 1, u"删除", u"刪除"},
    {"Delete All Text", 1, u"删除全部文本", u"刪除全部文本"},
    {"Player All Added ", 1, u"全部带有Player", u"開頭全部Player"},
    {"Player All Delete", 1, u"全部去掉Player", u"全部去掉Player"},
    {"Set number", 1, u"设置数量", u"設置數量"},
    {"Copy", 2, nullptr, nullptr},
    {"Copy All Text", 2, nullptr, nullptr},
    {"Copy All Text", 3, nullptr, nullptr},
    {"Show other MOD", 2, nullptr, nullptr},
    {"Refresh MOD List", 2, nullptr, nullptr},
    {"Backup MOD List (Plugins.txt)", 2, nullptr, nullptr},
    {"Recovery MOD List (Plugins.txt)", 2, nullptr, nullptr},
    {"Read TXT files", 1, u"读取TXT文件", u"讀取TXT文件"},
    {"Copy the code BAT", 1, u"复制代码 BAT", u"復制代碼 BAT"},
    {"To Not Update List", 1, u"移到不更新列表", u"移到不更新列表"},
    {"Open TXT directory", 1, u"打开TXT所在目录", u"打開TXT所在目錄"},
    {"Refresh TXT List", 1, u"刷新TXT列表", u"刷新TXT列表"},
    {"Create TXT file", 1, u"新建TXT文件", nullptr},
    {"Update Code", 1, u"更新代码", u"更新代碼"},
    {"To Auto Update List", 1, u"移到自动更新列表", u"移到自動更新列表"},
    {"Delete to Recycle", 1, u"删除到回收站", u"刪除到回收站"},
    {"Read TXT files", 2, nullptr, nullptr},
    {"Copy the code BAT", 2, nullptr, nullptr},
    {"Open TXT directory", 2, nullptr, nullptr},
    {"Refresh TXT List", 2, nullptr, nullptr},
    {"Play music files", 1, u"播放音乐文件", u"播放音樂文件"},
    {"Export WAV", 1, u"导出 WAV", u"導出 WAV"},
    {"Export XWM", 1, u"导出 XWM", u"導出 XWM"},
    {"Export MP3", 1, u"导出 MP3", u"導出 MP3"},
};

struct ShortcutRow {
    const char* english;
    int occurrence;
    const char16_t* text;
};

// The keys are handled by the controls; these only label the items. "←" marks the
// backspace key of the move commands.
const ShortcutRow kShortcutRows[] = {
    {"Search all selected MOD", 1, u"Ctrl + Enter"},
    {"Custom Types -> ", 1, u"Ctrl + F"},
    {"Select All/inverse", 1, u"Ctrl + A"},
    {"Remove all Select", 1, u"Ctrl + R"},
    {"Show other MOD", 1, u"Ctrl + S"},
    {"Show other MOD", 2, u"Ctrl + S"},
    {"Refresh MOD List", 1, u"F5"},
    {"Refresh MOD List", 2, u"F5"},
    {"Copy MOD name", 1, u"Ctrl + C"},
    {"Copy Name", 1, u"Ctrl + C"},
    {"Find...", 1, u"Ctrl + F"},
    {"Find...", 2, u"Ctrl + F"},
    {"Read TXT files", 1, u"Enter"},
    {"To Not Update List", 1, u"\u2190"},
    {"Refresh TXT List", 1, u"F5"},
    {"Add Comment", 1, u"F2"},
    {"Copy the code BAT", 1, u"Ctrl + C"},
    {"Read TXT files", 2, u"Enter"},
    {"To Auto Update List", 1, u"\u2190"},
    {"Refresh TXT List", 2, u"F5"},
    {"Create TXT file", 1, u"Insert"},
    {"Delete to Recycle", 1, u"Delete"},
    {"Add Comment", 2, u"F2"},
    {"Copy the code BAT", 2, u"Ctrl + C"},
    {"Update Code", 1, u"Ctrl + R"},
};

void ApplyCaptionSet(bool traditional)
{
    for (const auto& row : kCaptionRows) {
        int id = MenuItemId(row.english, row.occurrence);
        if (!id)
            continue;
        if (!row.simplified) {
            if (row.occurrence > 1)
                if (int first = MenuItemId(row.english, 1))
                    SetMenuItemCaption(id, MenuItemCaption(first));
            continue;
        }
        const char16_t* text = traditional ? row.traditional : row.simplified;
        if (text)
            SetMenuItemCaption(id, W(text));
    }
}

void SetBatchFileItemCaption(const char16_t* before, const char16_t* after)
{
    if (int id = MenuItemId("Save to orv.txt"))
        SetMenuItemCaption(id, WideConcat(WideConcat(W(before), FromUtf8(gBatchFileStem)), W(after)));
}

} // namespace

void DestroyMainMenus()
{
    for (HMENU& m : gMenus) {
        if (m)
            DestroyMenu(m);
        m = nullptr;
    }
    gItems.clear();
}

void BuildMainMenus()
{
    DestroyMainMenus();
    for (HMENU& m : gMenus)
        m = CreatePopupMenu();
    int next = kFirstNumberedId;
    std::vector<HMENU> open;  // the submenus being filled
    for (const auto& row : kMenuRows) {
        HMENU top = gMenus[size_t(row.menu)];
        HMENU into = open.empty() ? top : open.back();
        WideText caption = FromUtf8(row.english);
        std::wstring text = caption.WStr();
        switch (row.kind) {
        case Kind::Separator:
            AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
            break;
        case Kind::SubmenuBegin: {
            HMENU sub = CreatePopupMenu();
            int id = row.fixedId ? row.fixedId : next++;
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
            info.wID = UINT(id);
            info.hSubMenu = sub;
            info.dwTypeData = text.data();
            InsertMenuItemW(into, GetMenuItemCount(into), TRUE, &info);
            gItems.push_back({id, into, row.english});
            open.push_back(sub);
            break;
        }
        case Kind::SubmenuEnd:
            open.pop_back();
            break;
        default: {
            int id = row.fixedId ? row.fixedId : next++;
            AppendMenuW(into, MF_STRING, UINT_PTR(id), text.c_str());
            if (row.kind == Kind::Radio) {
                MENUITEMINFOW info{};
                info.cbSize = sizeof info;
                info.fMask = MIIM_FTYPE;
                info.fType = MFT_STRING | MFT_RADIOCHECK;
                SetMenuItemInfoW(into, UINT(id), FALSE, &info);
            }
            gItems.push_back({id, into, row.english});
            break;
        }
        }
    }
}

HMENU MainMenuHandle(MainMenu menu) { return gMenus[size_t(menu)]; }

int MenuItemId(std::string_view englishCaption, int occurrence)
{
    for (const auto& item : gItems)
        if (item.english == englishCaption && --occurrence == 0)
            return item.id;
    return 0;
}

WideText MenuItemCaption(int itemId)
{
    const MadeItem* item = FindItem(itemId);
    if (!item)
        return {};
    wchar_t buffer[512]{};
    GetMenuStringW(item->menu, UINT(itemId), buffer, 512, MF_BYCOMMAND);
    return WideText::FromWide(buffer);
}

void SetMenuItemCaption(int itemId, const WideText& caption)
{
    const MadeItem* item = FindItem(itemId);
    if (!item)
        return;
    std::wstring text = caption.WStr();
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    SetMenuItemInfoW(item->menu, UINT(itemId), FALSE, &info);
}

int GameSupportItemId(int game)
{
    // "GAME1" is Oblivion (the last game) .. "GAME5" Fallout 4 (the first).
    static const char* const kNames[] = {"GAME5", "GAME4", "GAME3", "GAME2", "GAME1"};
    return game >= 0 && game < 5 ? MenuItemId(kNames[game]) : 0;
}

HMENU MenuOfItem(int itemId)
{
    const MadeItem* item = FindItem(itemId);
    return item ? item->menu : nullptr;
}

bool MenuItemChecked(int itemId)
{
    HMENU menu = MenuOfItem(itemId);
    return menu && (GetMenuState(menu, UINT(itemId), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void SetMenuItemChecked(int itemId, bool checked)
{
    if (HMENU menu = MenuOfItem(itemId))
        CheckMenuItem(menu, UINT(itemId), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

int CheckedRecordAction()
{
    for (int id = kMenuTryToOpen; id <= kMenuPrid; ++id)
        if (MenuItemChecked(id))
            return id;
    return 0;
}

void CheckRecordAction(int itemId)
{
    if (HMENU menu = MenuOfItem(itemId))
        CheckMenuRadioItem(menu, kMenuTryToOpen, kMenuPrid, UINT(itemId), MF_BYCOMMAND);
}

void ApplyGbkMenuCaptions()
{
    ApplyCaptionSet(false);
    SetBatchFileItemCaption(u"保存到默认编辑（", u".txt）");
}

void ApplyBig5MenuCaptions()
{
    ApplyCaptionSet(true);
    SetBatchFileItemCaption(u"保存到默認編輯（", u".txt）");
}

void ApplyEnglishMenuCaptions() { SetBatchFileItemCaption(u"Save to Batch Code (", u".txt)"); }

void AppendShortcutTexts()
{
    for (const auto& row : kShortcutRows)
        if (int id = MenuItemId(row.english, row.occurrence))
            SetMenuItemCaption(id, WideConcat(WideConcat(MenuItemCaption(id), W(u"\t")), W(row.text)));
}

std::string GbkToBig5(std::string_view gbk)
{
    std::string big5 = WideToCodePage(CodePageToWideBare(gbk, 936), 950, std::string_view("\0", 1));
    // A character Big5 cannot hold becomes a NUL and ends the text.
    auto nul = big5.find('\0');
    return nul == std::string::npos ? big5 : big5.substr(0, nul);
}
