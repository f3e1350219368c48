/*
 * Builds the main window's pop-up menus from a static row table and is the one place that
 * relabels, checks and dispatches their items by command id. BuildMainMenus turns each row into a
 * Win32 item in one top-level popup per MainMenu value, filling nested submenus between begin and
 * end rows, and records each non-separator item in gItems with its holding menu and English
 * caption. The caption, check and lookup functions all search gItems, so they only act after a
 * build and only on items it made. A rebuild brings back the English captions and unchecked items.
 * Language caption sets must run before AppendShortcutTexts, which appends to the current caption.
 * Command callbacks live in a separate map that rebuilds leave alone.
 */
#include "MainMenus.h"

#include "MainForm.h"
#include "core/text/CodePage.h"

#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

// Check rows are built exactly like Item rows and get their mark later through CheckMenuItem. Only
// Radio rows get the radio-bullet type. Every SubmenuBegin must be closed by a SubmenuEnd, and no
// SubmenuEnd may come without an open begin.
enum class Kind { Item, Check, Radio, Separator, SubmenuBegin, SubmenuEnd };

struct MenuRow {
    // Chooses the top-level popup only while no submenu is open. Inside a begin/end pair, rows go
    // into the innermost open submenu whatever this says.
    MainMenu menu;
    Kind kind;
    // UTF-8 text. It is both the built caption and the key MenuItemId matches against.
    const char* english;
    int id = 0;  // 0 only for submenu ends and separators nothing takes out
};

// One- to three-letter aliases that keep each table row on one line. They are used only inside
// kMenuRows.
constexpr MainMenu P = MainMenu::PluginList, S = MainMenu::ListSwitch, R = MainMenu::Record,
                   RL = MainMenu::ResourceList, RT = MainMenu::ResourceTree, NI = MainMenu::NodeInfoTree,
                   LOG = MainMenu::ScanLog, TC = MainMenu::TypeCode, ED = MainMenu::CodeEditors,
                   CA = MainMenu::CodeFileAuto, CO = MainMenu::CodeFileOther, MU = MainMenu::Music,
                   G = MainMenu::GameSupport;
constexpr Kind I = Kind::Item, C = Kind::Check, RA = Kind::Radio, SEP = Kind::Separator,
               SUB = Kind::SubmenuBegin, END = Kind::SubmenuEnd;

// Stringizes the argument after a fixed UTF-8 prefix, so CMD16(3) is that prefix followed by "3".
#define CMD16(n) "\xE5\x91\xBD\xE4\xBB\xA4" #n  // 命令n

// Every pop-up menu of the main window with its English design captions and command ids.
const MenuRow kMenuRows[] = {
    {P, I, "Search all selected MOD", kMenuSearchAllSelected},
    {P, I, "Search equip info", kMenuSearchEquipInfo},
    {P, I, "Export Equip And Spell Codes ...", kMenuExportEquipCodes},
    {P, SEP, ""},
    {P, I, "Custom Types -> ", kMenuCustomTypes},
    {P, C, "Code excluded player unavailable", kMenuCodeExcludedUnavailable},
    {P, SEP, ""},
    {P, I, "ESP <- -> ESM", kMenuMasterFlag},
    {P, I, "Backup MOD List (Plugins.txt)", kMenuBackupPluginsTxt},
    {P, I, "Recovery MOD List (Plugins.txt)", kMenuRestorePluginsTxt},
    {P, SEP, ""},
    {P, C, "Show other MOD", kMenuShowOtherMods},
    {P, I, "Select All/inverse", kMenuSelectAllInverse},
    {P, I, "Remove all Select", kMenuRemoveAllChecks},
    {P, I, "Refresh MOD List", kMenuRefreshModList},
    {P, SEP, ""},
    {P, I, "Open file directory", kMenuOpenPluginFolder},
    {P, I, "Copy MOD name", kMenuCopyModName},

    {S, C, "Show other MOD", kMenuShowOtherMods},
    {S, I, "Refresh MOD List", kMenuRefreshModList},
    {S, I, "Backup MOD List (Plugins.txt)", kMenuBackupPluginsTxt},
    {S, I, "Recovery MOD List (Plugins.txt)", kMenuRestorePluginsTxt},

    {R, I, "Find...", kMenuRecordFind},
    {R, I, "Go to NPC", kMenuGoToNpc},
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
    {R, SEP, "", kMenuRecordCommandsEnd},
    {R, SUB, "Prid After Additional Code", kMenuPridAfterCode},
    {R, RA, "Prid After Additional [BAT SelectTXT]", kMenuPridAfterBat},
    {R, RA, "Prid After Additional [SelectTXT\xEF\xBC\x88" "Content\xEF\xBC\x89]", kMenuPridAfterContent},
    {R, RA, "Not Additional", kMenuPridNotAdditional},
    {R, END, ""},
    {R, SEP, ""},
    {R, I, "Copy FormID", kMenuCopyFormId},
    {R, I, "Copy EDID", kMenuCopyEditorId},
    {R, I, "Copy Name", kMenuCopyName},
    {R, SEP, ""},
    {R, C, "Items excluded player unavailable", kMenuItemsExcludedUnavailable},
    {R, I, "Batch Edit Weight", kMenuBatchEditWeight},
    {R, I, "Batch Edit defense", kMenuBatchEditDefense},
    {R, SUB, "\xE5\xAF\xBC\xE5\x87\xBA\xE6\x95\xB0\xE6\x8D\xAE\xE6\xAE\xB5", kMenuExportDataSegment},  // 导出数据段
    {R, I, "\xE5\x8E\x9F\xE6\x9C\x89\xE6\x95\xB0\xE6\x8D\xAE", kMenuExportDataOriginal},                 // 原有数据
    {R, I, "\xE8\xA7\xA3\xE5\x8E\x8B\xE6\x95\xB0\xE6\x8D\xAE", kMenuExportDataUnpacked},                 // 解压数据
    {R, END, ""},

    {RL, I, "Open File", kMenuResourceOpenFile},
    {RL, I, "Open Directory", kMenuResourceOpenFolder},
    {RL, SEP, ""},
    {RL, I, "Export File", kMenuResourceExportFile},
    {RL, SUB, "Export File", kMenuResourceExportNifMenu},
    {RL, I, "Export NIF only", kMenuResourceExportNifOnly},
    {RL, I, "Export NIF and they use all textures to the NIF relative file path", kMenuResourceExportNifRelative},
    {RL, I, "Export NIF and they use all textures to the NIF file directory", kMenuResourceExportNifBeside},
    {RL, END, ""},
    {RL, SUB, "Export File", kMenuResourceExportSoundMenu},
    {RL, I, "WAV", kMenuResourceExportWav},
    {RL, I, "XWM", kMenuResourceExportXwm},
    {RL, END, ""},
    {RL, SUB, "Export File", kMenuResourceExportTextureMenu},
    {RL, I, "DDS", kMenuResourceExportDds}, {RL, I, "BMP", kMenuResourceExportBmp},
    {RL, I, "PNG", kMenuResourceExportPng}, {RL, I, "JPG", kMenuResourceExportJpg},
    {RL, I, "TGA", kMenuResourceExportTga}, {RL, I, "HDR", kMenuResourceExportHdr},
    {RL, I, "PFM", kMenuResourceExportPfm},
    {RL, END, ""},
    {RL, SEP, ""},
    {RL, I, "Copy FormID", kMenuResourceCopyFormId},
    {RL, I, "Copy EDID", kMenuResourceCopyEditorId},
    {RL, I, "Copy relative path", kMenuResourceCopyRelativePath},
    {RL, I, "Copy absolute path", kMenuResourceCopyAbsolutePath},

    {RT, I, "Open DDS textures", kMenuTreeOpenTexture},
    {RT, I, "Open DDS directory", kMenuTreeOpenTextureFolder},
    {RT, SUB, "Export Textures", kMenuTreeExportTextures},
    {RT, I, "DDS", kMenuTreeExportDds}, {RT, I, "BMP", kMenuTreeExportBmp}, {RT, I, "PNG", kMenuTreeExportPng},
    {RT, I, "JPG", kMenuTreeExportJpg}, {RT, I, "TGA", kMenuTreeExportTga}, {RT, I, "HDR", kMenuTreeExportHdr},
    {RT, I, "PFM", kMenuTreeExportPfm},
    {RT, END, ""},
    {RT, SEP, ""},
    {RT, I, "Copy relative path", kMenuTreeCopyRelativePath},
    {RT, I, "Copy absolute path", kMenuTreeCopyAbsolutePath},

    {NI, I, "Open File", kMenuNodeOpenFile},
    {NI, I, "Open Directory", kMenuNodeOpenFolder},

    {LOG, I, "Copy", kMenuLogCopy},
    {LOG, I, "Copy All Text", kMenuLogCopyAll},

    {TC, I, "Find...", kMenuTypeCodeFind},
    {TC, I, "Save to orv.txt", kMenuTypeCodeSaveToBatch},
    {TC, I, "Export TXT ...", kMenuTypeCodeExportTxt},
    {TC, SEP, ""},
    {TC, I, "Copy Selected", kMenuTypeCodeCopySelected},
    {TC, I, "Copy All Text", kMenuTypeCodeCopyAll},
    {TC, SEP, ""},
    {TC, RA, "Add(Item,Spell,Shout,Perk,Music) [FormID] #", kMenuAddFormIdCommand},
    {TC, RA, "Equip(Item,Spell,Shout) [FormID] #", kMenuEquipFormIdCommand},
    {TC, RA, "Remove(Item,Spell,Shout,Perk,Music) [FormID] #", kMenuRemoveFormIdCommand},
    {TC, RA, "Placeatme [Item|NPC|Container]", kMenuPlaceatmeCommand},
    {TC, RA, "SetAV [ActorValueInfo] #", kMenuSetAVCommand},
    {TC, RA, "SetAC [Skill] #", kMenuSetACCommand},
    {TC, RA, "ModPcS [Skill] #", kMenuModPcSCommand},
    {TC, RA, "ModPcA [ActorValueInfo] #", kMenuModPcACommand},
    {TC, RA, "ForceAV [ActorValueInfo] #", kMenuForceAVCommand},
    {TC, RA, "MoveTo [Actor]", kMenuMoveToCommand},
    {TC, RA, "SetEssential [NPC] #", kMenuSetEssentialCommand},
    {TC, RA, "Prid [Actor] \xE2\x86\x93 MoveTo Player", kMenuPridCommand},
    {TC, SEP, ""},
    {TC, C, "Make can be edited", kMenuTypeCodeEditable},

    {ED, SUB, "Insert command", kMenuInsertCommand},
    {ED, I, CMD16(1), kMenuInsertCommand1},       {ED, I, CMD16(2), kMenuInsertCommand1 + 1},
    {ED, I, CMD16(3), kMenuInsertCommand1 + 2},   {ED, I, CMD16(4), kMenuInsertCommand1 + 3},
    {ED, I, CMD16(5), kMenuInsertCommand1 + 4},   {ED, I, CMD16(6), kMenuInsertCommand1 + 5},
    {ED, I, CMD16(7), kMenuInsertCommand1 + 6},   {ED, I, CMD16(8), kMenuInsertCommand1 + 7},
    {ED, I, CMD16(9), kMenuInsertCommand1 + 8},   {ED, I, CMD16(10), kMenuInsertCommand1 + 9},
    {ED, I, CMD16(11), kMenuInsertCommand1 + 10}, {ED, I, CMD16(12), kMenuInsertCommand1 + 11},
    {ED, I, CMD16(13), kMenuInsertCommand1 + 12}, {ED, I, CMD16(14), kMenuInsertCommand1 + 13},
    {ED, I, CMD16(15), kMenuInsertCommand1 + 14}, {ED, I, CMD16(16), kMenuInsertCommand16},
    {ED, END, ""},
    {ED, SUB, "Bulk edit", kMenuBulkEdit},
    {ED, I, "Set number", kMenuBulkSetNumber},
    {ED, I, "Player All Added ", kMenuBulkPlayerAdded},
    {ED, I, "Player All Delete", kMenuBulkPlayerDeleted},
    {ED, I, "Add -> Remove", kMenuBulkAddToRemove},
    {ED, I, "Remove -> Add", kMenuBulkRemoveToAdd},
    {ED, END, ""},
    {ED, SEP, ""},
    {ED, I, "Copy", kMenuEditorCopy},
    {ED, I, "Copy All Text", kMenuEditorCopyAll},
    {ED, I, "Paste", kMenuEditorPaste},
    {ED, I, "Undo", kMenuEditorUndo},
    {ED, I, "Cut", kMenuEditorCut},
    {ED, I, "Delete", kMenuEditorDelete},
    {ED, I, "Delete All Text", kMenuEditorDeleteAll},

    {CA, C, "Read TXT files", kMenuAutoListReadTxt},
    {CA, C, "To Not Update List", kMenuAutoListToNotUpdate},
    {CA, SEP, ""},
    {CA, I, "Open TXT directory", kMenuAutoListOpenFolder},
    {CA, I, "Refresh TXT List", kMenuAutoListRefresh},
    {CA, I, "Add Comment", kMenuAutoListAddComment},
    {CA, I, "Copy the code BAT", kMenuAutoListCopyBat},

    {CO, C, "Read TXT files", kMenuOtherListReadTxt},
    {CO, C, "To Auto Update List", kMenuOtherListToAutoUpdate},
    {CO, SEP, ""},
    {CO, I, "Open TXT directory", kMenuOtherListOpenFolder},
    {CO, I, "Refresh TXT List", kMenuOtherListRefresh},
    {CO, I, "Create TXT file", kMenuOtherListCreateTxt},
    {CO, I, "Delete to Recycle", kMenuOtherListDeleteToRecycle},
    {CO, I, "Add Comment", kMenuOtherListAddComment},
    {CO, I, "Copy the code BAT", kMenuOtherListCopyBat},
    {CO, I, "Update Code", kMenuOtherListUpdateCode},

    {MU, I, "Play music files", kMenuMusicPlay},
    {MU, SEP, ""},
    {MU, I, "Export WAV", kMenuMusicExportWav},
    {MU, I, "Export XWM", kMenuMusicExportXwm},
    {MU, I, "Export MP3", kMenuMusicExportMp3},

    {G, C, "GAME1", kMenuGame1},
    {G, C, "GAME2", kMenuGame1 + 1},
    {G, C, "GAME3", kMenuGame1 + 2},
    {G, C, "GAME4", kMenuGame1 + 3},
    {G, C, "GAME5", kMenuGame5},
};

#undef CMD16

// One record per item BuildMainMenus made, in table order. Separators get no record, and an id
// that sits in two menus gets two records.
struct MadeItem {
    int id;
    // For a SubmenuBegin row this is the parent menu that holds the submenu's entry, not the
    // submenu itself.
    HMENU menu;  // the (sub)menu that holds it
    // Stays the English design text after later relabelling, so MenuItemId still matches English
    // once Chinese captions are applied.
    std::string english;
};

// Indexed by size_t(MainMenu). It is zero-initialised, so DestroyMainMenus before any build finds
// nothing to destroy.
std::array<HMENU, size_t(MainMenu::Count)> gMenus{};
// Filled only by BuildMainMenus and emptied by DestroyMainMenus. Pointers from FindItem become
// invalid when it is rebuilt.
std::vector<MadeItem> gItems;
// Maps command id to handler. DestroyMainMenus does not clear it, so handlers survive a menu
// rebuild.
std::unordered_map<int, std::function<void()>> gMenuCommands;

// Linear search that returns the first record with the id. For an id shared by PluginList and
// ListSwitch, such as kMenuShowOtherMods, that is always the PluginList copy. Returns null if the
// id was never built.
const MadeItem* FindItem(int id)
{
    for (const auto& item : gItems)
        if (item.id == id)
            return &item;
    return nullptr;
}

WideText FromUtf8(std::string_view s) { return Utf8ToWide(s, true); }

// Captions by language, in the order they are written. An empty Traditional text leaves the
// item as it is; a row with sameAs takes the caption of that item.
struct CaptionRow {
    int id;
    const char16_t* simplified;
    const char16_t* traditional;
    // Nonzero means copy the caption that item currently shows, and ignore both text fields.
    int sameAs = 0;
};

// A sameAs row reads the live caption of its source, so each source row must come earlier in this
// table. Otherwise it would copy the source's English text.
const CaptionRow kCaptionRows[] = {
    {kMenuSearchAllSelected, u"搜索所有勾选的MOD", u"搜索所有勾選的MOD"},
    {kMenuExportEquipCodes, u"导出装备和法术代码 ...", u"導出裝備和法術代碼 ..."},
    {kMenuSearchEquipInfo, u"搜索装备信息", u"搜索裝備信息"},
    {kMenuCustomTypes, u"自定义类型 -> ", u"自定義類型 -> "},
    {kMenuShowOtherMods, u"显示未使用的MOD", u"顯示未使用的MOD"},
    {kMenuCodeExcludedUnavailable, u"不生成玩家不可用物品的代码", u"不生成玩家不可用物品的代碼"},
    {kMenuRefreshModList, u"刷新MOD列表", u"刷新MOD列表"},
    {kMenuBackupPluginsTxt, u"备份MOD列表 (Plugins.txt)", u"備份MOD列表 (Plugins.txt)"},
    {kMenuRestorePluginsTxt, u"恢复MOD列表 (Plugins.txt)", u"恢復MOD列表 (Plugins.txt)"},
    {kMenuOpenPluginFolder, u"打开文件所在目录", u"打開文件所在目錄"},
    {kMenuSelectAllInverse, u"全选/反选", u"全選/反選"},
    {kMenuRemoveAllChecks, u"取消所有勾选", u"取消所有勾選"},
    {kMenuCopyModName, u"复制MOD名称", u"復制MOD名稱"},
    {kMenuRecordFind, u"查找...", u"查找..."},
    {kMenuGoToNpc, u"转到角色模板 - NPC", u"轉到角色模板 - NPC"},
    {kMenuTryToOpen, u"尝试打开文件...", u"嘗試打開文件..."},
    {kMenuCopyFormId, u"复制FormID", u"復制FormID"},
    {kMenuCopyEditorId, u"复制EDID", u"復制EDID"},
    {kMenuCopyName, u"复制名称", u"復制名稱"},
    {kMenuPridAfterCode, u"Prid 后附加代码", u"Prid 後附加代碼"},
    {kMenuPridAfterBat, u"Prid 后附加 [BAT 选中的TXT]", u"Prid 後附加 [BAT 選中的TXT]"},
    {kMenuPridAfterContent, u"Prid 后附加 [选中的TXT（内容）]", u"Prid 後附加 [選中的TXT（內容）]"},
    {kMenuPridNotAdditional, u"不附加", u"不附加"},
    {kMenuItemsExcludedUnavailable, u"不显示玩家不可用的物品", u"不顯示玩家不可用的物品"},
    {kMenuBatchEditWeight, u"批量修改重量", u"批量修改重量"},
    {kMenuBatchEditDefense, u"批量修改防御", u"批量修改防禦"},
    {kMenuResourceOpenFile, u"打开文件", u"打開文件"},
    {kMenuResourceOpenFolder, u"打开目录", u"打開目錄"},
    {kMenuResourceExportFile, u"导出文件", u"導出文件"},
    {kMenuResourceExportNifOnly, u"只导出NIF", u"只導出NIF"},
    {kMenuResourceExportNifRelative, u"导出NIF和所用贴图到NIF相对路径", u"導出NIF和所用貼圖到NIF相對路徑"},
    {kMenuResourceExportNifBeside, u"导出NIF和所用贴图到NIF所在目录", u"導出NIF和所用貼圖到NIF所在目錄"},
    {kMenuResourceCopyRelativePath, u"复制相当路径", u"復制相當路徑"},
    {kMenuResourceCopyAbsolutePath, u"复制绝对路径", u"復制絕對路徑"},
    {kMenuTreeOpenTexture, u"打开DDS贴图", u"打開DDS貼圖"},
    {kMenuTreeOpenTextureFolder, u"打开DDS目录", u"打開DDS目錄"},
    {kMenuTreeExportTextures, u"导出贴图", u"導出貼圖"},
    {kMenuTreeCopyRelativePath, u"复制相对路径", u"復制相對路徑"},
    {kMenuNodeOpenFile, nullptr, nullptr, kMenuResourceOpenFile},
    {kMenuNodeOpenFolder, nullptr, nullptr, kMenuResourceOpenFolder},
    {kMenuResourceExportNifMenu, nullptr, nullptr, kMenuResourceExportFile},
    {kMenuResourceExportSoundMenu, nullptr, nullptr, kMenuResourceExportFile},
    {kMenuResourceExportTextureMenu, nullptr, nullptr, kMenuResourceExportFile},
    {kMenuTreeCopyAbsolutePath, nullptr, nullptr, kMenuResourceCopyAbsolutePath},
    {kMenuResourceCopyFormId, nullptr, nullptr, kMenuCopyFormId},
    {kMenuResourceCopyEditorId, nullptr, nullptr, kMenuCopyEditorId},
    {kMenuTypeCodeExportTxt, u"导出TXT ...", u"導出TXT ..."},
    {kMenuTypeCodeCopySelected, u"复制选中", u"復制選中"},
    {kMenuLogCopyAll, u"复制全部文本", u"復制全部文本"},
    {kMenuTypeCodeEditable, u"允许编辑", u"允許編輯"},
    {kMenuLogCopy, u"复制", u"復制"},
    {kMenuTypeCodeFind, nullptr, nullptr, kMenuRecordFind},
    {kMenuBulkEdit, u"批量编辑", u"批量編輯"},
    {kMenuEditorPaste, u"粘贴", u"粘貼"},
    {kMenuEditorUndo, u"撤销", u"撤銷"},
    {kMenuEditorCut, u"剪切", u"剪切"},
    {kMenuEditorDelete, u"删除", u"刪除"},
    {kMenuEditorDeleteAll, u"删除全部文本", u"刪除全部文本"},
    {kMenuBulkPlayerAdded, u"全部带有Player", u"開頭全部Player"},
    {kMenuBulkPlayerDeleted, u"全部去掉Player", u"全部去掉Player"},
    {kMenuBulkSetNumber, u"设置数量", u"設置數量"},
    {kMenuEditorCopy, nullptr, nullptr, kMenuLogCopy},
    {kMenuTypeCodeCopyAll, nullptr, nullptr, kMenuLogCopyAll},
    {kMenuEditorCopyAll, nullptr, nullptr, kMenuLogCopyAll},
    {kMenuAutoListReadTxt, u"读取TXT文件", u"讀取TXT文件"},
    {kMenuAutoListCopyBat, u"复制代码 BAT", u"復制代碼 BAT"},
    {kMenuAutoListToNotUpdate, u"移到不更新列表", u"移到不更新列表"},
    {kMenuAutoListOpenFolder, u"打开TXT所在目录", u"打開TXT所在目錄"},
    {kMenuAutoListRefresh, u"刷新TXT列表", u"刷新TXT列表"},
    {kMenuOtherListCreateTxt, u"新建TXT文件", nullptr},
    {kMenuOtherListUpdateCode, u"更新代码", u"更新代碼"},
    {kMenuOtherListToAutoUpdate, u"移到自动更新列表", u"移到自動更新列表"},
    {kMenuOtherListDeleteToRecycle, u"删除到回收站", u"刪除到回收站"},
    {kMenuOtherListReadTxt, nullptr, nullptr, kMenuAutoListReadTxt},
    {kMenuOtherListCopyBat, nullptr, nullptr, kMenuAutoListCopyBat},
    {kMenuOtherListOpenFolder, nullptr, nullptr, kMenuAutoListOpenFolder},
    {kMenuOtherListRefresh, nullptr, nullptr, kMenuAutoListRefresh},
    {kMenuMusicPlay, u"播放音乐文件", u"播放音樂文件"},
    {kMenuMusicExportWav, u"导出 WAV", u"導出 WAV"},
    {kMenuMusicExportXwm, u"导出 XWM", u"導出 XWM"},
    {kMenuMusicExportMp3, u"导出 MP3", u"導出 MP3"},
};

struct ShortcutRow {
    int id;
    const char16_t* text;
};

// The keys are handled by the controls; these only label the items. "←" marks the
// backspace key of the move commands.
const ShortcutRow kShortcutRows[] = {
    {kMenuSearchAllSelected, u"Ctrl + Enter"},
    {kMenuCustomTypes, u"Ctrl + F"},
    {kMenuSelectAllInverse, u"Ctrl + A"},
    {kMenuRemoveAllChecks, u"Ctrl + R"},
    {kMenuShowOtherMods, u"Ctrl + S"},
    {kMenuRefreshModList, u"F5"},
    {kMenuCopyModName, u"Ctrl + C"},
    {kMenuCopyName, u"Ctrl + C"},
    {kMenuRecordFind, u"Ctrl + F"},
    {kMenuTypeCodeFind, u"Ctrl + F"},
    {kMenuAutoListReadTxt, u"Enter"},
    {kMenuAutoListToNotUpdate, u"\u2190"},
    {kMenuAutoListRefresh, u"F5"},
    {kMenuAutoListAddComment, u"F2"},
    {kMenuAutoListCopyBat, u"Ctrl + C"},
    {kMenuOtherListReadTxt, u"Enter"},
    {kMenuOtherListToAutoUpdate, u"\u2190"},
    {kMenuOtherListRefresh, u"F5"},
    {kMenuOtherListCreateTxt, u"Insert"},
    {kMenuOtherListDeleteToRecycle, u"Delete"},
    {kMenuOtherListAddComment, u"F2"},
    {kMenuOtherListCopyBat, u"Ctrl + C"},
    {kMenuOtherListUpdateCode, u"Ctrl + R"},
};

void ApplyCaptionSet(bool traditional)
{
    for (const auto& row : kCaptionRows) {
        if (row.sameAs) {
            // Takes the first copy's caption and writes it to every copy of row.id. If the source
            // was never built, MenuItemCaption gives an empty caption.
            SetMenuItemCaption(row.id, MenuItemCaption(row.sameAs));
            continue;
        }
        // A null text for the chosen language leaves the caption untouched. For example,
        // kMenuOtherListCreateTxt keeps its current caption under the Traditional set.
        if (const char16_t* text = traditional ? row.traditional : row.simplified)
            SetMenuItemCaption(row.id, W(text));
    }
}

// Caption is before + stem + after. With a stem of "abc" and the English parts it reads "Save to
// Batch Code (abc.txt)".
void SetBatchFileItemCaption(const char16_t* before, const char16_t* after)
{
    SetMenuItemCaption(kMenuTypeCodeSaveToBatch,
                       WideConcat(WideConcat(W(before), FromUtf8(gBatchFileStem)), W(after)));
}

} // namespace

// DestroyMenu on a top-level popup also destroys the submenus attached to it. Nulling each handle
// makes a second call harmless. gItems is cleared because its HMENUs are now dead.
void DestroyMainMenus()
{
    for (HMENU& m : gMenus) {
        if (m)
            DestroyMenu(m);
        m = nullptr;
    }
    gItems.clear();
}

// Starts by tearing down any earlier build, so calling it again gives fresh English captions, no
// checks and no shortcut texts.
void BuildMainMenus()
{
    DestroyMainMenus();
    for (HMENU& m : gMenus)
        m = CreatePopupMenu();
    // Stack of open submenus. The table's begin/end nesting is followed only through this stack,
    // never through row.menu.
    std::vector<HMENU> open;  // the submenus being filled
    for (const auto& row : kMenuRows) {
        HMENU top = gMenus[size_t(row.menu)];
        HMENU into = open.empty() ? top : open.back();
        WideText caption = FromUtf8(row.english);
        std::wstring text = caption.WStr();
        switch (row.kind) {
        case Kind::Separator:
            // A separator with a nonzero id, such as kMenuRecordCommandsEnd, gets that id in the
            // menu but no gItems record, so FindItem and the caption functions cannot reach it.
            AppendMenuW(into, MF_SEPARATOR, UINT_PTR(row.id), nullptr);
            break;
        case Kind::SubmenuBegin: {
            HMENU sub = CreatePopupMenu();
            const int id = row.id;
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
            info.wID = UINT(id);
            info.hSubMenu = sub;
            info.dwTypeData = text.data();
            // Inserting at position GetMenuItemCount appends. InsertMenuItemW lets the entry carry
            // both a submenu and a command id in one call. The menu copies the string, so text
            // only has to live through this call.
            InsertMenuItemW(into, GetMenuItemCount(into), TRUE, &info);
            // Recorded against the parent menu, so caption changes for the submenu's id are
            // applied there.
            gItems.push_back({id, into, row.english});
            open.push_back(sub);
            break;
        }
        case Kind::SubmenuEnd:
            // Later rows go back into the enclosing submenu, or into the row's top-level menu when
            // the stack empties.
            open.pop_back();
            break;
        default: {
            const int id = row.id;
            AppendMenuW(into, MF_STRING, UINT_PTR(id), text.c_str());
            if (row.kind == Kind::Radio) {
                MENUITEMINFOW info{};
                info.cbSize = sizeof info;
                info.fMask = MIIM_FTYPE;
                info.fType = MFT_STRING | MFT_RADIOCHECK;
                // Searches by command id in into and its submenus. The first item with this id
                // gets the radio type, so its check mark shows as a bullet.
                SetMenuItemInfoW(into, UINT(id), FALSE, &info);
            }
            gItems.push_back({id, into, row.english});
            break;
        }
        }
    }
}

HMENU MainMenuHandle(MainMenu menu) { return gMenus[size_t(menu)]; }

// Returns the id of the occurrence-th item (counting from 1) whose English caption matches, in
// build order. In ResourceList, "Export File" gives kMenuResourceExportFile for 1,
// kMenuResourceExportNifMenu for 2, the sound submenu for 3 and the texture submenu for 4. The
// count drops only on a match, so occurrence 0 or below, or a count past the last match, returns
// 0.
int MenuItemId(std::string_view englishCaption, int occurrence)
{
    for (const auto& item : gItems)
        if (item.english == englishCaption && --occurrence == 0)
            return item.id;
    return 0;
}

// Reads the live text of the first copy of the id, including any "\t" shortcut already appended.
// Text longer than 511 characters is cut off. An unbuilt id gives an empty WideText.
WideText MenuItemCaption(int itemId)
{
    const MadeItem* item = FindItem(itemId);
    if (!item)
        return {};
    wchar_t buffer[512]{};
    GetMenuStringW(item->menu, UINT(itemId), buffer, 512, MF_BYCOMMAND);
    return WideText::FromWide(buffer);
}

// Changes every copy of the id. kMenuRefreshModList, for example, is renamed in both PluginList
// and ListSwitch. An id that was never built is silently ignored.
void SetMenuItemCaption(int itemId, const WideText& caption)
{
    std::wstring text = caption.WStr();
    for (const auto& item : gItems) {
        if (item.id != itemId)
            continue;
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING;
        info.dwTypeData = text.data();
        SetMenuItemInfoW(item.menu, UINT(itemId), FALSE, &info);
    }
}

// Replaces any earlier handler for the id. Storing an empty function makes RunMenuCommand report
// false for it.
void SetMenuCommand(int itemId, std::function<void()> run) { gMenuCommands[itemId] = std::move(run); }

// Returns false without running anything for id 0, for an id with no handler, or for an empty
// handler. Otherwise it returns true once the handler has run.
bool RunMenuCommand(int itemId)
{
    auto found = gMenuCommands.find(itemId);
    if (itemId == 0 || found == gMenuCommands.end() || !found->second)
        return false;
    // A copy: the command may set handlers itself.
    std::function<void()> run = found->second;
    run();
    return true;
}

// Counts back from kMenuGame5: game 0 gives kMenuGame5, and game 1 gives kMenuGame5 - 1. Any game
// outside 0..4 gives 0.
int GameSupportItemId(int game)
{
    // "GAME1" is Oblivion (the last game) .. "GAME5" Fallout 4 (the first).
    return game >= 0 && game < 5 ? kMenuGame5 - game : 0;
}

// The menu holding the first copy of the id, or null if it was never built. Callers use null to
// skip the Win32 call.
HMENU MenuOfItem(int itemId)
{
    const MadeItem* item = FindItem(itemId);
    return item ? item->menu : nullptr;
}

// Reads the first copy only. Ids in two menus stay consistent only because SetMenuItemChecked
// marks all copies.
bool MenuItemChecked(int itemId)
{
    HMENU menu = MenuOfItem(itemId);
    return menu && (GetMenuState(menu, UINT(itemId), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// Marks or clears every copy of the id so both menus show the same state.
void SetMenuItemChecked(int itemId, bool checked)
{
    for (const auto& item : gItems)
        if (item.id == itemId)
            CheckMenuItem(item.menu, UINT(itemId), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// Tests every integer from kMenuTryToOpen through kMenuPrid in turn and returns the first one
// checked. An id in that span with no made item counts as unchecked. Returns 0 if none is checked.
int CheckedRecordAction()
{
    for (int id = kMenuTryToOpen; id <= kMenuPrid; ++id)
        if (MenuItemChecked(id))
            return id;
    return 0;
}

void CheckRecordAction(int itemId)
{
    // CheckMenuRadioItem checks itemId and clears the other items from kMenuTryToOpen through
    // kMenuPrid in the same menu. The result is one selection, read back by CheckedRecordAction.
    // An unbuilt id changes nothing.
    if (HMENU menu = MenuOfItem(itemId))
        CheckMenuRadioItem(menu, kMenuTryToOpen, kMenuPrid, UINT(itemId), MF_BYCOMMAND);
}

// Applies the Simplified captions on top of the current ones, then relabels the batch-file item.
// The batch item's caption depends on gBatchFileStem, so it is rebuilt here rather than coming
// from the table.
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

// The English captions come only from BuildMainMenus, so this relabels the batch-file item alone
// and leaves every other caption as it currently is.
void ApplyEnglishMenuCaptions() { SetBatchFileItemCaption(u"Save to Batch Code (", u".txt)"); }

// Builds the prefix and suffix from the English, Simplified and Traditional variants given to
// ChooseUiText16. The strings are held as locals so their c_str pointers stay valid during the
// call.
void CaptionBatchFileItem()
{
    // After a new stem in the options window the item names the batch code file it now saves to.
    const std::u16string before = ChooseUiText16(u"Save to Batch Code (", u"保存到混合代码（", u"保存到混合代碼（");
    const std::u16string after = ChooseUiText16(u".txt)", u".txt）", u".txt）");
    SetBatchFileItemCaption(before.c_str(), after.c_str());
}

// Appends a tab and the key text to the current caption of each built id. Win32 menus right-align
// text after a tab. Each call appends again, so a second call would turn "Find...\tCtrl + F" into
// "Find...\tCtrl + F\tCtrl + F". It must therefore run once, after any caption set, which would
// otherwise overwrite or copy the shortcut.
void AppendShortcutTexts()
{
    for (const auto& row : kShortcutRows)
        if (FindItem(row.id))
            SetMenuItemCaption(row.id, WideConcat(WideConcat(MenuItemCaption(row.id), W(u"\t")), W(row.text)));
}

std::string GbkToBig5(std::string_view gbk)
{
    // Decodes the text as code page 936 and encodes it as 950, going through wide characters. The
    // default character is passed as a one-byte view holding NUL. A plain "\0" literal would make
    // an empty string_view, because construction from a char pointer stops at the first NUL.
    std::string big5 = WideToCodePage(CodePageToWideBare(gbk, 936), 950, std::string_view("\0", 1));
    // A character Big5 cannot hold becomes a NUL and ends the text.
    auto nul = big5.find('\0');
    return nul == std::string::npos ? big5 : big5.substr(0, nul);
}
