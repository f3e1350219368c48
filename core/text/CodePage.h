// Conversions between 8-bit code-page texts and WideText, text-file decoding by
// byte-order mark, and the choice of a UI text by the program code page.
//
// Code pages are Windows numbers: 0 (system ANSI), 936 (GBK), 950 (Big5), 65001 (UTF-8),
// 1200 (UTF-16LE), 1201 (UTF-16BE). 8-bit texts end at their first NUL byte.
#pragma once

#include "WideText.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Set once by the start routine: [System] CodePage, or the system ANSI code page.
extern std::uint32_t gProgramCodePage;
// Set to 1 by the start routine; ChooseUiText offers Chinese only when it is set.
extern bool gUnicodeUi;

[[nodiscard]] std::uint32_t SystemAnsiCodePage();
// True when the system can convert with this code page (0 always can).
[[nodiscard]] bool IsCodePageKnown(std::uint32_t codePage);
// A known code page that 8-bit texts can be held in: not 0 and not one of the UTF-16 or UTF-32
// forms (1200, 1201, 12000, 12001), which no 8-bit conversion takes.
[[nodiscard]] bool IsEightBitCodePage(std::uint32_t codePage);

[[nodiscard]] WideText CodePageToWide(std::string_view text, std::uint32_t codePage);
[[nodiscard]] WideText CodePageToWideBare(std::string_view text, std::uint32_t codePage);
[[nodiscard]] WideText ToWideInCodePage(std::string_view text, std::uint32_t codePage, bool bare);
[[nodiscard]] WideText Utf8ToWide(std::string_view text, bool bare);
[[nodiscard]] WideText MultiByteToWideText(std::string_view text, std::uint32_t codePage = 936);
// Every byte converted, zero bytes included; the result is bare.
[[nodiscard]] WideText CodePageBytesToWide(std::span<const std::uint8_t> bytes, std::uint32_t codePage);
[[nodiscard]] WideText Utf8BytesToWide(std::span<const std::uint8_t> bytes);

// When defaultChar is given, its first character replaces what the code page cannot
// hold and *usedDefault (when given) tells whether that happened.
[[nodiscard]] std::string WideToCodePage(const WideText& w, std::uint32_t codePage,
                                         std::optional<std::string_view> defaultChar = std::nullopt,
                                         bool* usedDefault = nullptr);
[[nodiscard]] std::string WideToCodePageCopy(const WideText& w, std::uint32_t codePage,
                                             std::optional<std::string_view> defaultChar = std::nullopt,
                                             bool* usedDefault = nullptr);
[[nodiscard]] std::string WideToUtf8(const WideText& w);
[[nodiscard]] std::string ConvertTextCodePage(std::string_view text, std::uint32_t from, std::uint32_t to);
// The UTF-8 form of w up to and including its first 0 unit (all of w when it has none).
[[nodiscard]] std::vector<std::uint8_t> WideToUtf8Bytes(const WideText& w);
[[nodiscard]] std::vector<std::uint8_t> WideToUtf8WithBom(const WideText& w);

// By byte-order mark (FF FE, FE FF, EF BB BF), else with gProgramCodePage; cut at the
// first 0 unit and terminated.
[[nodiscard]] WideText DecodeTextFileBytes(std::span<const std::uint8_t> bytes);

[[nodiscard]] std::string ChooseUiText(std::string_view english, std::string_view simplified,
                                       std::string_view traditional);
// The same choice for texts kept as UTF-16 (tables whose Chinese texts need no conversion).
[[nodiscard]] std::u16string ChooseUiText16(std::u16string_view english, std::u16string_view simplified,
                                            std::u16string_view traditional);
// chinese is GBK; the Traditional form is made from it.
[[nodiscard]] WideText ChooseUiTextWide(std::string_view english, std::string_view chinese);
[[nodiscard]] WideText ToTraditionalChinese(const WideText& w, std::uint32_t locale = 2052);
