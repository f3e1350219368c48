// Command-line arguments for programs started by path: each text becomes exactly one
// argument, whatever blanks, quotes or backslashes it holds.
#pragma once

#include <string>
#include <string_view>

// The text in double quotes, escaped by the rules Windows programs split their command line
// with (backslashes before a quote doubled, a quote written as \").
[[nodiscard]] std::string QuoteCommandLineArgument(std::string_view text);
