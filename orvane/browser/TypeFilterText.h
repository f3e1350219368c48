// The texts of the record-type filter window: "|"-separated signatures, built from the
// checked types or edited in its free-text mode (ScanText.h splits them).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The signatures joined by "|"; none gives the empty text.
[[nodiscard]] std::string JoinTypeFilter(std::span<const std::string> signatures);
// A group of types switched on or off in a typed filter text. On: each signature that does
// not occur in the text is appended (after a "|" unless the text is empty or ends in one).
// Off: each that occurs is removed from its first occurrence on; the "||" left behind become
// "|". The text is otherwise kept as typed (a leading "|" stays).
[[nodiscard]] std::string SwitchTypesInFilterText(std::string text, std::span<const std::string> signatures, bool on);
