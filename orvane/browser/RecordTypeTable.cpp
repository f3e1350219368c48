/*
 * Builds the program's lookup tables from constant seed arrays and answers text queries against
 * them: record-type display names, insert-command captions and the biped-slot names that an armour
 * flag mask selects. Each Build function fills its global vector once and returns early when the
 * vector already holds rows, so callers can repeat it. The query functions read those globals and
 * find nothing until the matching Build has run: RecordTypeDisplayName then falls back to the
 * signature, and BipedSlotsText and InsertCommandText return empty text. The language of a text
 * depends on gProgramCodePage, gUnicodeUi and ChooseUiText16.
 */
#include "orvane/browser/RecordTypeTable.h"

#include "core/text/CodePage.h"

#include <array>

// Every kTypes seed, in seed order.
std::vector<RecordTypeRow> RecordTypeTable;
// Only the seeds whose inFilter is true, still in seed order.
std::vector<RecordTypeRow> FilterRecordTypes;
std::vector<InsertCommandRow> InsertCommandTable;
// One family per slot seed array, each row holding a one-bit mask.
std::vector<BodySlotFamily> BodySlotTable;

namespace {

// One record type: a category number, its four-character signature, the two display names and
// whether the filter offers it.
struct TypeSeed {
    std::int32_t category;
    const char* signature;
    const char16_t* chinese;
    const char16_t* english;
    bool inFilter;
};

// Table order is the tab and filter-window order; the last six are not offered by the filter.
constexpr TypeSeed kTypes[] = {
    {1, "ARMO", u"护甲", u"Armor", true},
    {1, "CLOT", u"服饰", u"Clothing", true},
    {6, "ARMA", u"护甲零件", u"Armor Addon", true},
    {1, "WEAP", u"武器", u"Weapon", true},
    {1, "AMMO", u"弹药", u"Ammunition", true},
    {6, "AMEF", u"弹药效果", u"Ammo Effect", true},
    {2, "SLGM", u"灵魂石", u"Soul Gem", true},
    {2, "BOOK", u"书籍", u"Books", true},
    {2, "MISC", u"杂物", u"Misc Item", true},
    {2, "KEYM", u"钥匙", u"Key", true},
    {2, "INGR", u"配料", u"Ingredient", true},
    {2, "OTFT", u"套装", u"Outfit", true},
    {0, "COBJ", u"锻造建造", u"ConsTructible Object", true},
    {2, "LVLI", u"物品等级组", u"Leveled Item", true},
    {2, "IMOD", u"道具Mod", u"Item Mod", true},
    {0, "NOTE", u"笔记", u"Note", true},
    {2, "CCRD", u"纸牌", u"Caravan Card", true},
    {2, "CMNY", u"货币", u"Caravan Money", true},
    {2, "APPA", u"炼金器具", u"Alchemical Apparatus", true},
    {2, "SGST", u"印记石", u"Sigil Stone", true},
    {2, "ALCH", u"炼金", u"Alchemy - Potion", true},
    {2, "SCRL", u"卷轴", u"Scroll", true},
    {3, "ENCH", u"附魔", u"Enchantment", true},
    {3, "MGEF", u"魔法效果", u"Magic Effect", true},
    {3, "SHOU", u"龙吼", u"Shout", true},
    {3, "SPEL", u"法术", u"Spell", true},
    {3, "LVSP", u"法术等级组", u"Leveled Spell", true},
    {3, "WOOP", u"龙语力量", u"Word of Power", true},
    {3, "DUAL", u"双手施法", u"Dual Cast Data", true},
    {4, "NPC_", u"角色模版", u"Actor - NPC", true},
    {6, "AACT", u"动作", u"Action", true},
    {4, "TACT", u"说话物体", u"Talking Activatov", true},
    {4, "LVLN", u"角色等级组", u"Leveled NPC", true},
    {4, "PERK", u"天赋", u"Perk", true},
    {4, "SKIL", u"技能", u"Skill", true},
    {4, "BSGN", u"星座", u"Birthsign", true},
    {6, "BPTD", u"身体部位数据", u"Body Part Data", true},
    {4, "AVIF", u"角色属性", u"Actor Value Information", true},
    {4, "CREA", u"生物", u"Creature", true},
    {4, "LVLC", u"生物等级组", u"Leveled Creature", true},
    {0, "QUST", u"任务", u"Quest", true},
    {4, "CLAS", u"职业", u"Class", true},
    {4, "FACT", u"派系", u"Faction", true},
    {4, "RACE", u"种族", u"Race", true},
    {6, "HDPT", u"头部部件", u"Head Part", true},
    {6, "PACK", u"AI包", u"Package", true},
    {0, "EQUP", u"装备类型", u"Equip Type", true},
    {0, "MOVT", u"移动类型", u"Movement Type", true},
    {0, "VTYP", u"声音类型", u"Voice Type", true},
    {0, "SMEN", u"剧情事件节点", u"Story Manager Event Node", true},
    {0, "SMBN", u"剧情分支节点", u"Story Manager Branch Node", true},
    {0, "SMQN", u"剧情任务节点", u"Story Manager Quest Node", true},
    {4, "RELA", u"关系", u"Relationship", true},
    {4, "ASTP", u"关系类型", u"Association Type", true},
    {6, "EYES", u"眼睛", u"Eyes", true},
    {6, "HAIR", u"发型", u"Hair", true},
    {0, "RGDL", u"布娃娃", u"Ragdoll", true},
    {4, "REPU", u"声望", u"Reputation", true},
    {6, "ANIO", u"动画物体", u"Animated Object", true},
    {6, "ARTO", u"艺术物体", u"Art Object", true},
    {0, "COLL", u"碰撞层", u"Collision Layer", true},
    {0, "CLFM", u"颜色", u"Color", true},
    {4, "CSTY", u"战斗风格", u"Combat Style", true},
    {0, "FLST", u"表单列表", u"Form List", true},
    {0, "GLOB", u"全局变量", u"Global", true},
    {0, "IDLM", u"待机标记", u"Idle Marker", true},
    {0, "KYWD", u"关键字", u"Keyword", true},
    {6, "LTEX", u"地表纹理", u"Landscape Texture", true},
    {6, "LSCR", u"载入画面", u"Load Screen", true},
    {0, "LSCT", u"载入画面类型", u"Load Screen Type", true},
    {6, "MATO", u"材质物体", u"Material Object", true},
    {0, "MESG", u"消息", u"Message", true},
    {6, "TXST", u"纹理集", u"Texture Set", true},
    {6, "MICN", u"菜单图标", u"Menu Icon", true},
    {0, "SCPT", u"脚本", u"Script", true},
    {0, "RCPE", u"配方", u"Recipe", true},
    {0, "RCCT", u"配方分类", u"Recipe Category", true},
    {0, "CSNO", u"赌场", u"Casino", true},
    {0, "CHIP", u"筹码", u"Casino Chip", true},
    {0, "CHAL", u"挑战", u"Challenge", true},
    {0, "CDCK", u"牌组", u"Caravan Deck", true},
    {4, "DEHY", u"失水程度", u"Dehydration Stage", true},
    {4, "HUNG", u"饥饿程度", u"Hunger Stage", true},
    {4, "SLPD", u"睡眠不足", u"Sleep Deprivation Stage", true},
    {0, "SBSP", u"子空间", u"Subspace", true},
    {6, "MUSC", u"音乐", u"Music", true},
    {6, "MUST", u"音轨", u"Music Track", true},
    {6, "MSET", u"媒体集", u"Media Set", true},
    {0, "ALOC", u"媒体位置控制", u"Media Location Controller", true},
    {0, "SOUN", u"声音", u"Sound", true},
    {0, "SNDR", u"声音描述", u"Sound Descriptor", true},
    {0, "SNCT", u"声音分类", u"Sound Category", true},
    {0, "SOPM", u"声音输出", u"Sound Output Model", true},
    {0, "REVB", u"混响", u"Reverb Parameters", true},
    {0, "ASPC", u"声学空间", u"Acoustic Space", true},
    {6, "PROJ", u"投射物", u"Projectile", true},
    {0, "HAZD", u"危险区域", u"Hazard", true},
    {0, "EFSH", u"特效着色", u"Effect Shader", true},
    {6, "EXPL", u"爆炸", u"Explosion", true},
    {6, "DEBR", u"碎片", u"Debris", true},
    {6, "IMGS", u"图像空间", u"Image Space", true},
    {0, "ADDN", u"附加节点", u"Addon Node", true},
    {0, "CAMS", u"镜头", u"Camera Shot", true},
    {0, "CPTH", u"镜头路径", u"Camera Path", true},
    {0, "MATT", u"材质类型", u"Material Type", true},
    {0, "IPCT", u"撞击", u"Impact", true},
    {0, "IPDS", u"撞击数据集", u"Impact Data Set", true},
    {0, "FSTP", u"脚步", u"Footstep", true},
    {0, "FSTS", u"脚步集", u"Footstep Set", true},
    {5, "CONT", u"容器", u"Container", true},
    {5, "ACTI", u"激活物体", u"Activator", true},
    {5, "FURN", u"家具", u"Furniture", true},
    {5, "FLOR", u"植物", u"Flora", true},
    {5, "GRAS", u"草", u"Grass", true},
    {5, "TREE", u"树木", u"Tree", true},
    {5, "DOOR", u"门", u"Door", true},
    {5, "MSTT", u"可移动静物", u"Moveable Static", true},
    {5, "STAT", u"静物", u"Static", true},
    {5, "SCOL", u"静物集合", u"Static Collection", true},
    {1, "LIGH", u"照明", u"Light", true},
    {5, "TERM", u"终端", u"Terminal", true},
    {5, "PWAT", u"可放置水体", u"Placeable Water", true},
    {5, "RADS", u"轮", u"Rad", true},
    {0, "LCTN", u"位置", u"Location", true},
    {0, "LCRT", u"位置引用类型", u"Location Reference Type", true},
    {0, "SPGD", u"着色粒子", u"Shader Particle Geometry", true},
    {0, "RFCT", u"视觉效果", u"Visual Effect", true},
    {0, "CLMT", u"气候", u"Climate", true},
    {0, "WATR", u"水", u"Water", true},
    {0, "ECZN", u"触发区", u" Encounter Zone ", true},
    {0, "REGN", u"区域", u"Region", true},
    {0, "LGTM", u"光照模版", u"Lighting Template", true},
    {0, "GMST", u"游戏设置", u"Game Setting", true},
    {0, "IDLE", u"待机动画", u"Idle Animation", true},
    {0, "WTHR", u"天气", u"Weather", false},
    {0, "SCEN", u"场景", u"Scene", true},
    {0, "DLBR", u"对话分支", u"Dialog Branch", true},
    {0, "DLVW", u"对话视图", u"Dialog View", true},
    {0, "DIAL", u"对话", u"Dialog Topic", true},
    {0, "INFO", u"信息", u"Information", false},
    {0, "CELL", u"单元", u"Cell", false},
    {0, "ACHR", u"演员", u"Actor - Cell", false},
    {0, "WRLD", u"世界", u"World", false},
    {0, "DOBJ", u"默认对象", u"Default Object", false},
};

// One console command together with its simplified and traditional Chinese descriptions.
struct InsertSeed {
    const char* command;
    const char16_t* simplified;
    const char16_t* traditional;
};

constexpr InsertSeed kInsertCommands[] = {
    {"MoveTo Player", u"将NPC移动到玩家身边", u"將NPC移動到玩家身邊"},
    {"RemoveAllItems", u"移除全部物品", u"移除全部物品"},
    {"UnequipAll", u"脱掉全部装备", u"脫掉全部裝備"},
    {"UnequipItemSlot 32", u"脱掉身体部位", u"脫掉身體部位"},
    {"SetScale 1.0", u"设置人物大小", u"設置人物大小"},
    {"SetnpcWeight 100", u"体重最大", u"體重最大"},
    {"Sexchange", u"变性", u"變性"},
    {"Resurrect 1", u"复活", u"復活"},
    {"kill", u"杀死", u"殺死"},
    {"Enable", u"启用", u"啟用"},
    {"Disable", u"禁用", u"禁用"},
    {"MarkForDelete", u"标记为删除", u"標記為刪除"},
    {"SetLevel 1", u"设置等级", u"設置等級"},
    {"OpenActorContainer 1", u"打开背包", u"打開背包"},
    {"MountActor #", u"（# = 马ID）骑马", u"（# = 馬ID）騎馬"},
    {"DismountActor", u"下马", u"下馬"},
};

// One biped slot. A slot of 0 means BipedSlotsText shows no number before the name, and a null
// name is replaced by kUnnamed.
struct SlotSeed {
    std::int32_t slot;
    const char16_t* english;
    const char16_t* simplified;
    const char16_t* traditional;
};

// Fallback names for null seed texts, in the order english, simplified, traditional.
constexpr const char16_t* kUnnamed[3] = {u"Unnamed", u"未知", u"未知"};

// Position k gives mask bit k, so these 32 rows fill bits 0 to 31, and bit 31 is slot 61.
// Inserting or removing a row moves the mask of every row after it.
constexpr SlotSeed kT5[] = {
    {30, u"HEAD", u"头部", u"頭部"},         {31, u"Hair", u"头发", u"頭發"},
    {32, u"BODY", u"身体", u"身體"},         {33, u"Hands", u"手部", u"手部"},
    {34, u"Forearms", u"前臂", u"前臂"},     {35, u"Amulet", u"护符", u"護符"},
    {36, u"Ring", u"指环", u"指環"},         {37, u"Feet", u"脚部", u"腳部"},
    {38, u"Calves", u"腿肚", u"腿肚"},       {39, u"SHIELD", u"盾牌", u"盾牌"},
    {40, u"TAIL", u"尾巴", u"尾巴"},         {41, u"LongHair", u"长发", u"長發"},
    {42, u"Circlet", u"头环", u"頭環"},      {43, u"Ears", u"耳朵", u"耳朵"},
    {44, nullptr, nullptr, nullptr},         {45, u"Saddle", u"马鞍", u"馬鞍"},
    {46, nullptr, nullptr, nullptr},         {47, nullptr, nullptr, nullptr},
    {48, nullptr, nullptr, nullptr},         {49, nullptr, nullptr, nullptr},
    {50, u"DecapitateHead", u"断首", u"斷首"}, {51, u"Decapitate", u"断身", u"斷身"},
    {52, nullptr, nullptr, nullptr},         {53, nullptr, nullptr, nullptr},
    {54, nullptr, nullptr, nullptr},         {55, nullptr, nullptr, nullptr},
    {56, nullptr, nullptr, nullptr},         {57, nullptr, nullptr, nullptr},
    {58, nullptr, nullptr, nullptr},         {59, nullptr, nullptr, nullptr},
    {60, nullptr, nullptr, nullptr},         {61, u"FX01", u"FX01", u"未知"},
};

// Twenty rows on bits 0 to 19, all with slot 0, so they show as names only.
constexpr SlotSeed kF3N[] = {
    {0, u"Head", u"头部", u"頭部"},          {0, u"Hair", u"头发", u"頭發"},
    {0, u"Body", u"身体", u"身體"},          {0, u"LeftHand", u"左手", u"左手"},
    {0, u"RightHand", u"右手", u"右手"},     {0, u"Weapon", u"武器", u"武器"},
    {0, u"PipBoy", u"PP小子", u"PP小子"},    {0, u"Backpack", u"背包", u"背包"},
    {0, u"Necklace", u"项链", u"項鏈"},      {0, u"Headband", u"头带", u"頭帶"},
    {0, u"Hat", u"帽子", u"帽子"},           {0, u"EyeGlasses", u"眼镜", u"眼鏡"},
    {0, u"NoseRing", u"鼻环", u"鼻環"},      {0, u"Earrings", u"耳环", u"耳環"},
    {0, u"Mask", u"面具", u"面具"},          {0, u"Choker", u"颈饰", u"頸飾"},
    {0, u"MouthObject", u"口舌饰", u"口舌飾"}, {0, u"BodyAddon1", u"身体饰品1", u"身體飾品1"},
    {0, u"BodyAddon2", u"身体饰品2", u"身體飾品2"}, {0, u"BodyAddon3", u"身体饰品3", u"身體飾品3"},
};

// Sixteen rows on bits 0 to 15, all with slot 0.
constexpr SlotSeed kT4[] = {
    {0, u"Head", u"头部", u"頭部"},           {0, u"Hair", u"头发", u"頭發"},
    {0, u"UpperBody", u"上身", u"上身"},      {0, u"LowerBody", u"下身", u"下身"},
    {0, u"Hand", u"手部", u"手部"},           {0, u"Foot", u"脚部", u"腳部"},
    {0, u"RightRing", u"右指环", u"右指環"},  {0, u"LeftRing", u"左指环", u"左指環"},
    {0, u"Amulet", u"护符", u"護符"},         {0, u"Weapon", u"武器", u"武器"},
    {0, u"BackWeapon", u"背武器", u"背武器"}, {0, u"SideWeapon", u"侧武器", u"側武器"},
    {0, u"Quiver", u"颤动", u"顫動"},         {0, u"Shield", u"盾", u"盾"},
    {0, u"Torch", u"火炬", u"火炬"},          {0, u"Tail", u"尾巴", u"尾巴"},
};

// Turns a seed array into rows in seed order. N must be at most 32, since the mask is a 32-bit
// value shifted by k.
template <std::size_t N>
BodySlotFamily MakeFamily(const char* name, const SlotSeed (&seeds)[N])
{
    BodySlotFamily family{name, {}};
    for (std::size_t k = 0; k < N; ++k) {
        const SlotSeed& s = seeds[k];
        BodySlotRow row;
        // For example, kT5[2] (slot 32) gets mask 0x4.
        row.mask = std::uint32_t(1) << k;
        row.slot = s.slot;
        // Null seed texts become the matching kUnnamed entry, so no row holds a null pointer.
        row.english = s.english ? s.english : kUnnamed[0];
        row.simplified = s.simplified ? s.simplified : kUnnamed[1];
        row.traditional = s.traditional ? s.traditional : kUnnamed[2];
        family.rows.push_back(std::move(row));
    }
    return family;
}

// Game code to family: Oblivion T4, Fallout 3 and New Vegas F3N, Skyrim and Fallout 4 T5.
const BodySlotFamily* FamilyOfGame(std::int32_t gameCode)
{
    // Any other game code gives an empty name that no family has, so the result is nullptr.
    std::string_view name = gameCode == 4 || gameCode == 5 ? "T5"
                            : gameCode == 2 || gameCode == 3 ? "F3N"
                            : gameCode == 1 ? "T4" : "";
    // The lookup goes by name, so it finds nothing until BuildBodySlotTables has run.
    for (const auto& f : BodySlotTable)
        if (f.name == name)
            return &f;
    return nullptr;
}

} // namespace

void BuildRecordTypeTable()
{
    // Only RecordTypeTable is checked, because FilterRecordTypes is filled in the same pass.
    if (!RecordTypeTable.empty())
        return;
    for (const TypeSeed& s : kTypes) {
        // The row is first copied into the full table and then moved into the filter list, so the
        // push_back has to come before the move.
        RecordTypeRow row{s.category, s.signature, s.chinese, s.english};
        RecordTypeTable.push_back(row);
        if (s.inFilter)
            FilterRecordTypes.push_back(std::move(row));
    }
}

void BuildInsertCommandTable()
{
    if (!InsertCommandTable.empty())
        return;
    // Seed order fixes the 1-based numbers that InsertCommandText takes.
    for (const InsertSeed& s : kInsertCommands)
        InsertCommandTable.push_back({s.command, s.simplified, s.traditional});
}

void BuildBodySlotTables()
{
    if (!BodySlotTable.empty())
        return;
    // The order of the families does not matter to FamilyOfGame, which looks them up by name.
    BodySlotTable.push_back(MakeFamily("T5", kT5));
    BodySlotTable.push_back(MakeFamily("F3N", kF3N));
    BodySlotTable.push_back(MakeFamily("T4", kT4));
}

// Counts a UTF-16 unit below 0x80 as one byte and any other unit as two. For example, "将NPC" gives
// 2 + 3 = 5, and a character outside the BMP, being two units, counts 4.
std::int32_t DoubleByteLength(std::u16string_view text)
{
    std::int32_t n = 0;
    for (char16_t c : text)
        n += c < 0x80 ? 1 : 2;
    return n;
}

// n is 1-based in InsertCommandTable, and any n outside the table gives empty text. Kind 0 gives
// the command alone, kind 1 the command tab-padded with the description for the code page, kind 2
// the command, "   ;" and the description chosen by ChooseUiText16, and any other kind empty text.
std::u16string InsertCommandText(std::int32_t n, std::int32_t kind)
{
    if (n < 1 || n > std::int32_t(InsertCommandTable.size()))
        return {};
    const InsertCommandRow& row = InsertCommandTable[std::size_t(n - 1)];
    // Each char of the command is widened to one UTF-16 unit.
    std::u16string out(row.command.begin(), row.command.end());
    if (kind == 0)
        return out;
    if (kind == 1) {
        // Descriptions are GBK or Big5 texts; their byte length lines the captions up.
        std::u16string_view description = gProgramCodePage == 936   ? std::u16string_view(row.simplified)
                                          : gProgramCodePage == 950 ? std::u16string_view(row.traditional)
                                                                    : std::u16string_view();
        std::int32_t bytes = DoubleByteLength(description);
        // Pads to 22 description bytes with one tab per byte missing. For example, "变性" is 4 bytes
        // and gets 18 tabs, and "将NPC移动到玩家身边" is 19 bytes and gets 3. A description of 22 bytes or
        // more gets no tab.
        if (!description.empty() && bytes < 22)
            out.append(std::size_t(22 - bytes), u'\t');
        out += description;
        return out;
    }
    if (kind == 2)
        return out + u"   ;" + ChooseUiText16(u"", row.simplified, row.traditional);
    return {};
}

std::u16string InsertCommandMenuCaption()
{
    return ChooseUiText16(u"Insert Command (Target)", u"插入指令 (Target)", u"插入指令 (Target)");
}

// A linear scan by exact signature. Language 1 always gives Chinese and 2 always gives English;
// any other value gives Chinese only when gUnicodeUi is set and the code page is 936. An unknown
// signature comes back widened as it is.
std::u16string RecordTypeDisplayName(std::string_view signature, std::int32_t language)
{
    for (const RecordTypeRow& row : RecordTypeTable) {
        if (row.signature != signature)
            continue;
        bool chinese = language == 1 || (language != 2 && gUnicodeUi && gProgramCodePage == 936);
        return chinese ? row.chinese : row.english;
    }
    return std::u16string(signature.begin(), signature.end());
}

// Walks the family's rows in bit order and joins the name of every row whose mask bit is set in
// flags, putting "slot." before a numbered slot. For example, flags 0x5 under game code 4 give
// "30.HEAD|32.BODY" when ChooseUiText16 picks the English name, and bit 0 under code 2 gives
// "Head" alone.
std::u16string BipedSlotsText(std::uint32_t flags, std::int32_t gameCode)
{
    const BodySlotFamily* family = FamilyOfGame(gameCode);
    // Zero flags, an unknown game code or unbuilt tables all give empty text.
    if (flags == 0 || !family)
        return {};
    std::u16string out;
    for (const BodySlotRow& row : family->rows) {
        if ((row.mask & flags) == 0)
            continue;
        if (row.slot != 0) {
            std::string number = std::to_string(row.slot);
            out.append(number.begin(), number.end());
            out += u'.';
        }
        out += ChooseUiText16(row.english, row.simplified, row.traditional);
        out += u'|';
    }
    // Removes the trailing '|'. When no row matches, for example bit 25 in the 20-row F3N family,
    // out is already empty.
    if (!out.empty())
        out.pop_back();
    return out;
}
