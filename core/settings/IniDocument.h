// A line-preserving INI model: every non-empty line survives a load and a save byte for
// byte; empty lines are dropped. CR LF, a lone LF and a lone CR all end a line, as the
// system's own profile functions read them; a save writes every line with the end the file
// used first (CR LF for a new file), so a file a user wrote keeps its line ends, and puts a
// UTF-8 mark in front.
// A CR, LF or NUL in a name, key, value or line given to it becomes a blank, so no text
// can add lines or sections of its own to the file.
// Lookups take the first section of a name and the first line that holds the key and then
// "=", with exact case; blanks (spaces, tabs) around the key and around the value are not
// part of them, as the system's profile functions read a file written by hand. Indexes are
// 1-based; 0 means none.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class IniSection {
public:
    IniSection() = default;
    explicit IniSection(std::string_view name);

    IniSection Copy() const { return *this; }
    std::string Name() const { return name_; }
    void SetName(std::string_view name);
    std::int32_t FindKey(std::string_view key) const;
    std::string GetValue(std::string_view key) const;
    void SetValue(std::string_view key, std::string_view value);
    std::int32_t LineCount() const { return std::int32_t(lines_.size()); }
    std::string Line(std::int32_t i) const;
    void SetLine(std::int32_t i, std::string_view text);
    void AddLine(std::string_view text);
    std::int32_t DeleteLine(std::int32_t i);
    std::int32_t ReplaceLine(std::int32_t i, std::string_view text);
    std::int32_t ReplaceLineText(std::string_view oldText, std::string_view newText);
    void Clear() { lines_.clear(); }
    std::string ToText() const { return ToText("\r\n"); }
    std::string ToText(std::string_view lineEnd) const;

    friend bool operator==(const IniSection&, const IniSection&) = default;

private:
    friend class IniDocument;  // loads lines as the file holds them
    bool InRange(std::int32_t i) const { return i >= 1 && i <= LineCount(); }
    std::string name_;
    std::vector<std::string> lines_;
};

class IniDocument {
public:
    IniDocument Copy() const { return *this; }
    static IniSection NewSection(std::string_view name);
    static IniSection NewSection(std::string_view name, std::string_view key, std::string_view value);
    std::int32_t Parse(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> ToBytes(bool noMark) const;
    std::int32_t FindSection(std::string_view name) const;
    std::string GetValue(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    std::string GetValueAt(std::int32_t s, std::string_view key, std::string_view defaultValue) const;
    WideText GetUtf8ValueAt(std::int32_t s, std::string_view key, const WideText& defaultValue) const;
    std::int32_t GetIntAt(std::int32_t s, std::string_view key, std::int32_t defaultValue) const;
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    std::int32_t DeleteKey(std::string_view section, std::string_view key);
    std::int32_t SectionCount() const { return std::int32_t(sections_.size()); }
    std::string SectionName(std::int32_t s) const;
    void SetSectionName(std::int32_t s, std::string_view name);
    IniSection Section(std::int32_t s) const;
    void SetSection(std::int32_t s, const IniSection& section);
    std::int32_t DeleteSection(std::int32_t s);
    std::int32_t SectionLineCount(std::int32_t s) const;
    std::string SectionLine(std::int32_t s, std::int32_t j) const;
    void SetSectionLine(std::int32_t s, std::int32_t j, std::string_view text);
    void AddSectionLine(std::int32_t s, std::string_view text);
    std::int32_t ReplaceSectionLineText(std::int32_t s, std::string_view oldText, std::string_view newText);
    std::int32_t ReplaceSectionLine(std::int32_t s, std::int32_t j, std::string_view text);
    std::int32_t HasKey(std::string_view section, std::string_view key) const;

private:
    bool InRange(std::int32_t s) const { return s >= 1 && s <= SectionCount(); }
    std::vector<IniSection> sections_;
    std::string lineEnd_ = "\r\n";
};

// The key and the value of a line, each without the blanks around it, and where the value
// starts in the line (its end when the value is empty); nothing when the line has no "=".
// The views point into line.
struct IniKeyLine {
    std::string_view key;
    std::string_view value;
    std::size_t valueAt = 0;
};
[[nodiscard]] std::optional<IniKeyLine> SplitIniKeyLine(std::string_view line);

// decimal with an optional sign, or hexadecimal after "0x"; stops at the first character
// that is not part of the number; the low 32 bits of the 64-bit result; 0 when no number.
[[nodiscard]] std::int32_t ParseIntText(std::string_view text);

// The one settings document of the program.
extern IniDocument gSettings;
[[nodiscard]] std::string ReadSetting(std::string_view section, std::string_view key,
                                      std::string_view defaultValue = {});
void WriteSetting(std::string_view section, std::string_view key, std::string_view value);
// Writes gSettings whole (in the form the file was read in) over the settings file: a temporary file
// beside it replaces the old one only when the write succeeded. False when it failed.
[[nodiscard]] bool SaveSettingsFile(const WideText& path);
