// Batch code files as text, with no window: reading them in any of their encodings and
// writing them back byte for byte, the FormID rebase for the current load order, the bulk
// edits of code lines, and the comma lists of file names the settings keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class CodeFileForm { CodePage, Utf8, Utf8Mark, Utf16Le, Utf16LeMark, Utf16BeMark };

// Whether the text ends with a line break; AsText: whatever the text has (a new file).
enum class FinalBreak { AsText, Present, Absent };

// How a file ends its lines. The editors hand over CR LF: a save puts the file's own form back.
struct CodeFileLineEnds {
    bool lf = false;  // LF alone; a file with no line break, or any CR LF, keeps CR LF
    FinalBreak finalBreak = FinalBreak::AsText;
};

// How a file is (or is to be) stored.
struct CodeFileEncoding {
    CodeFileForm form = CodeFileForm::CodePage;
    std::uint32_t codePage = 0;  // CodePage only
    bool finalZero = false;      // one 0 byte (two for UTF-16) after the text
    CodeFileLineEnds lineEnds;   // what the bytes hold; EncodeCodeFile writes the text's own
};

// Larger files are shown as nothing and never written back.
inline constexpr std::size_t kCodeFileSizeCap = std::size_t(16) << 20;

struct CodeFileText {
    std::u16string text;
    CodeFileEncoding encoding;
    // False for a file that cannot be written back unchanged from the text (binary, a
    // broken sequence, above the size cap): nothing may write it.
    bool complete = true;
};

// Marks FF FE, FE FF, EF BB BF; no mark: UTF-16 LE when the length is even and 0 bytes lie at
// odd offsets only; at a UTF-8 game valid UTF-8, else the program code page; at another game
// its code page (the program's when the system has no such code page).
[[nodiscard]] CodeFileText ReadCodeFile(std::span<const std::uint8_t> bytes, std::uint32_t gameCodePage,
                                        std::uint32_t programCodePage);
// What saves and exports write at a game: UTF-8 with the mark and a final 0 at 65001, else
// that code page.
[[nodiscard]] CodeFileEncoding GameEncoding(std::uint32_t gameCodePage);
// An editor's text (lines at CR LF) in the line ends of a file: LF alone when the file has
// them, and the file's final line break or its lack (an empty text stays empty).
[[nodiscard]] std::u16string FitLineEnds(std::u16string_view text, const CodeFileLineEnds& lineEnds);
// Nothing when a character cannot be held; *badLine (1-based) then names its line.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> EncodeCodeFile(std::u16string_view text,
                                                                     const CodeFileEncoding& encoding,
                                                                     int* badLine = nullptr);

// The load-order index of a plug-in by its lower-case name, as the load-order list shows it
// ("0A", "FE001"); nothing when it is not listed.
using PluginIndexLookup = std::function<std::optional<std::u16string>(std::u16string_view lowerName)>;

struct RebaseOptions {
    bool setPlayer = false;      // also set or drop "player." on the six item and spell commands
    bool playerChecked = false;  // set it (else drop it)
    bool lightGame = false;      // FE codes carry three object digits
};

// Every code line takes the index of the plug-in its nearest header names. Lines end at LF or
// CR LF; each keeps its own end, and the text its final break or lack of one. Nothing when a
// code line has no header above it (or one with an empty name).
[[nodiscard]] std::optional<std::u16string> RebaseCodeText(std::u16string_view text, const PluginIndexLookup& indexOf,
                                                           const RebaseOptions& options);
[[nodiscard]] std::u16string SetPlayerPrefixOfCode(std::u16string_view word, bool add);

// The bulk edits of a code editor's text; each result ends in CR LF.
[[nodiscard]] std::u16string EditPlayerPrefixes(std::u16string_view text, bool add);
[[nodiscard]] std::u16string SwapAddRemove(std::u16string_view text, bool toAdd);
[[nodiscard]] std::u16string SetCodeAmounts(std::u16string_view text, std::int64_t number);

// Settings values of names each followed by ",". Items compare whole and without regard to
// ASCII case.
[[nodiscard]] std::vector<std::string> SplitSettingList(std::string_view value);
[[nodiscard]] bool SettingListHas(std::string_view value, std::string_view item);
[[nodiscard]] std::string AppendSettingListItem(std::string_view value, std::string_view item);
[[nodiscard]] std::string RemoveSettingListItem(std::string_view value, std::string_view item);
