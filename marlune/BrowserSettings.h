// Marlune's window placement and list view, kept between runs as numbers under the
// current user's registry key.
#pragma once
#ifdef _WIN32
#include <string>
#include <string_view>

inline constexpr std::string_view kBrowserSettingsKey = "Software\\qelvo\\Marlune";

// The number stored under the value name, or the default when it is missing.
[[nodiscard]] int ReadBrowserSetting(std::string_view key, std::string_view name, int defaultValue);
// Stores the number, creating the key when it does not exist yet.
bool WriteBrowserSetting(std::string_view key, std::string_view name, int value);

struct BrowserPlacement {
    int x = 50;
    int y = 50;
    int width = 0;
    int height = 0;
    bool reportView = false;
};
// Stored values with their defaults; a width below 400 becomes 800 and a height below 300
// becomes 600 (replaced, not clamped).
[[nodiscard]] BrowserPlacement ReadBrowserPlacement(std::string_view key, int defaultWidth, int defaultHeight);
bool WriteBrowserPlacement(std::string_view key, const BrowserPlacement& placement);
#endif
