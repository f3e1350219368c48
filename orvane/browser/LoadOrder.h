// The load order built from plugins.txt and the plug-in files: missing masters put before
// the first plug-in that needs them, load-order indexes (light plug-ins share index FE),
// and the other plug-ins found on disk. Portable: files come through PluginHeaderSource.
#pragma once

#include "gamedata/plugin/PluginHeader.h"
#include "orvane/browser/PluginsTxt.h"

#include "core/text/LogColours.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>


inline constexpr std::uint32_t kHeaderLight = 0x200;

// One coloured piece of the scan log: 8-bit text in the system code page, or UTF-8 for a
// text in the UI language, which that code page may not hold.
struct LogPiece {
    std::string text;
    std::uint32_t colour = kLogBlack;
    bool strike = false;
    bool utf8 = false;
    friend bool operator==(const LogPiece&, const LogPiece&) = default;
};
using LogSink = std::function<void(const LogPiece&)>;

struct PluginFileInfo {
    PluginHeader header;
    std::int64_t writeTime = 0;
    std::int64_t size = 0;
};

// Where plug-in files are; names are 8-bit texts.
class PluginHeaderSource {
public:
    virtual ~PluginHeaderSource() = default;
    // Whether a search folder holds the file.
    virtual bool Exists(const std::string& name) = 0;
    // The header (with its group types) of the file in the folder that holds it; nothing
    // when it cannot be read.
    virtual std::optional<PluginFileInfo> Read(const std::string& name) = 0;
};

enum class LoadOrderEntryKind { GameMaster, Plugin, MissingMaster };

struct LoadOrderEntry {
    std::string name;
    LoadOrderEntryKind kind = LoadOrderEntryKind::Plugin;
    PluginHeader header;
    bool read = false;  // the header came from the file
    bool light = false;
    // One of the game's own masters (or its Creation Club files): loaded first whatever
    // plugins.txt says, and never written into it.
    bool implicit = false;
    // Loaded with the masters, before every other plug-in.
    bool masterGroup = false;
    std::int64_t writeTime = 0;
    // What columns "0x", "Num" and "info" show.
    std::string indexText;
    std::string numText;
    std::string info;
};

struct LoadOrderOptions {
    std::string gameId;  // "Fallout4", "Skyrim", ...
    // Light plug-ins (.esl, or header flag 0x200) exist: Fallout 4 and Skyrim SE.
    bool lightPlugins = false;
    // The game loads by file time (Oblivion, Fallout 3, New Vegas): a disagreement with the
    // list is only reported.
    bool loadsByFileTime = false;
    // Every .esm and .esl loads with the master-flagged plug-ins (Fallout 4, Skyrim SE).
    bool mastersByExtension = false;
    // The game loads its master (and the implicit masters) whatever plugins.txt says
    // (Skyrim, Fallout 4): the file names them only where the user did.
    bool gameMasterImplicit = false;
    // Loaded right after the game master, in this order, when a search folder holds them,
    // whether or not plugins.txt names them.
    std::vector<std::string> implicitMasters;
};

[[nodiscard]] std::string GameMasterName(std::string_view gameId);
// The game's rules; creationClub: the names its .ccc file lists (Skyrim.ccc, Fallout4.ccc).
[[nodiscard]] LoadOrderOptions LoadOrderOptionsFor(std::string_view gameId, bool skyrimSpecialEdition,
                                                   std::span<const std::string> creationClub = {});
// Whether plugins.txt of the game is in the star format whatever its lines say.
[[nodiscard]] bool StarFormatGame(std::string_view gameId, bool skyrimSpecialEdition);
// The names a .ccc file lists, one per line (CR LF or LF), blank lines skipped.
[[nodiscard]] std::vector<std::string> ParseCreationClubList(std::span<const std::uint8_t> bytes);
// The first full index the game cannot give a plug-in: FE where light plug-ins take FE.
[[nodiscard]] std::uint32_t FullIndexLimit(const LoadOrderOptions& options);

// plugins.txt's active names (comments, the game master, files no folder holds dropped),
// after the game master and the implicit masters, each once; then masters first, as the
// game loads them: a master file pulls its masters that load later up to just before it,
// while the masters of other plug-ins stay where the list puts them (a master pulled up, and
// one loading after its dependant, are logged). A missing master stays just before its first
// dependant. Then the index columns. Entries are in load order, game master first. Each
// header is read once. The log holds notices only, each line ending in CR LF.
[[nodiscard]] std::vector<LoadOrderEntry> BuildLoadOrder(const PluginsTxt& file, const LoadOrderOptions& options,
                                                         PluginHeaderSource& files, const LogSink& log);

// Whether a plug-in loads with the masters: header flag 0x1, or in the newer games every
// .esm and .esl.
[[nodiscard]] bool IsMasterGroupFile(const LoadOrderOptions& options, std::string_view name, std::uint32_t headerFlags);

// Whether the plug-in is light: a ".esl" name, or flag 0x200 on an .esp or .esm.
[[nodiscard]] bool IsLightPlugin(std::string_view name, std::uint32_t headerFlags);

// Writes "0x" and "Num" of every entry: full plug-ins count 00, 01, ..., light ones "FE" +
// a three-digit light index; "Num" is the position. A missing master gets "--" and takes
// no index. A full plug-in at fullLimit or past it gets "--" (the game cannot load it); the
// result is the names of those.
std::vector<std::string> NumberLoadOrder(std::vector<LoadOrderEntry>& entries, std::uint32_t fullLimit = 0xFF);
// Index text of a full plug-in: two upper-case hex digits, the last two kept.
[[nodiscard]] std::string FullIndexText(std::uint32_t index);
[[nodiscard]] std::string LightIndexText(std::uint32_t lightIndex);

// A plug-in's own FormID as the load order numbers it, from the "0x" column: "0A" gives
// 0x0Axxxxxx, "FE001" 0xFE001xxx. Nothing for any other column text.
[[nodiscard]] std::optional<std::uint32_t> LoadOrderFormId(std::string_view indexText, std::uint32_t formId);

// The names found on disk (one per search folder holding it) that the game does not load,
// in found order: those of the load order left out, but a master it needs and does not load
// (a "Must" entry) kept, so that it can be put back.
[[nodiscard]] std::vector<std::string> OtherPluginNames(std::span<const std::string> found,
                                                        std::span<const LoadOrderEntry> loadOrder);

// The "info" column of a plug-in: its group types' letters.
[[nodiscard]] std::string PluginInfoText(const PluginHeader& header);
