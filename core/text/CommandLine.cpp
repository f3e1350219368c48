/*
 * Wraps text in double quotes, counting each run of backslashes so it is doubled only where a
 * quote follows it.
 */
#include "CommandLine.h"

std::string QuoteCommandLineArgument(std::string_view text)
{
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes only escape when a quote follows them.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes come before the closing quote, so they are doubled.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}
