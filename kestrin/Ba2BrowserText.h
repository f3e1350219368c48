// Kestrin's texts by language: one table of Simplified Chinese and English texts by text
// id; the Traditional Chinese text is made from the Simplified one at each lookup.
#pragma once

#include "core/text/WideText.h"

#include <cstdint>
#include <string_view>

enum Ba2BrowserLanguageIndex { kLanguageSimplified = 0, kLanguageTraditional = 1, kLanguageEnglish = 2 };

// The current UI language; every lookup reads it.
extern int gBa2BrowserLanguage;

// 936 Simplified, 950 Traditional, anything else English.
[[nodiscard]] int LanguageOfCodePage(std::uint32_t codePage);

// The text of the id in the current language, terminated; an unknown id gives an empty
// terminated text.
[[nodiscard]] WideText GetUiText(int id);

// Ids of the texts that say why something failed.
inline constexpr int kTextNameLeavesFolder = 20002;
inline constexpr int kTextCannotWrite = 20003;
inline constexpr int kTextNoName = 20004;
inline constexpr int kTextSameName = 20005;

// Texts that are the same in every language.
inline constexpr std::u16string_view kLanguageMenuTexts[3] = {u"简体中文", u"繁體中文", u"English"};
inline constexpr char16_t kExportFromLocationTitle[] = u"选择导出文件的根路径。";
