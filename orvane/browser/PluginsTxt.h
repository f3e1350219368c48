// plugins.txt as the games write it: read into lines, and written back from a load order
// with every line the load order does not describe kept byte for byte where it stood.
// Names are 8-bit texts in the system code page; nothing here touches the system.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class PluginsTxtLineKind {
    Active,    // a name the game loads
    Inactive,  // star format: a name without "*", known to the game but not loaded
    Comment,   // starts with "#"
    Blank,
};

struct PluginsTxtLine {
    std::string raw;   // the line's bytes without its line end
    std::string name;  // raw without "*" (empty for comments and blank lines)
    PluginsTxtLineKind kind = PluginsTxtLineKind::Blank;
};

struct PluginsTxt {
    bool exists = false;
    // Only "*" lines are active (Fallout 4, and any file with a line starting "*": Skyrim
    // SE, Mod Organizer); otherwise every name is active.
    bool star = false;
    std::vector<PluginsTxtLine> lines;
    // Written back as the file had them: the first line end it uses (CR LF, as the games
    // write, when it has none), and whether its last line has one.
    std::string lineEnd = "\r\n";
    bool finalLineEnd = true;
};

// The file's bytes up to the first zero byte, split at LF with one CR before it dropped; a
// final line end gives no extra line. starGame: the game always uses the star format.
[[nodiscard]] PluginsTxt ParsePluginsTxt(std::span<const std::uint8_t> bytes, bool starGame);

// The 8-bit lower-casing names are compared with (A to Z only, so code-page bytes stay).
[[nodiscard]] std::string LowerPluginName(std::string_view name);

// One line per load-order entry (game master first) with the file's line ends, no
// byte-order mark. Star format: "*" + name. Lines that do not describe a plug-in of the new
// load order (comments, blank lines, names no folder holds, inactive plug-ins) follow the
// line they followed in the file; a plug-in taken out of the load order in star format
// stays as an inactive line where it was.
// The game master is written when the file named it, and otherwise only in the plain format
// of a game that does not load it by itself (gameMasterImplicit false); it comes before
// every other plug-in line. A game that loads it by itself gets the file's own line back.
// loadOrder holds names only: "Must" rows (missing masters) are left out by the caller.
// onDisk(lower-case name): whether a search folder holds the plug-in; a line naming one
// that is not in the load order was taken out of it.
[[nodiscard]] std::string ComposePluginsTxt(const PluginsTxt& file, std::span<const std::string> loadOrder,
                                            std::string_view gameMaster, bool gameMasterImplicit,
                                            const std::function<bool(const std::string&)>& onDisk);

// The name of a backup taken at that local time: "2016-3-5-9-7-3.txt".
[[nodiscard]] std::string BackupFileName(int year, int month, int day, int hour, int minute, int second);
