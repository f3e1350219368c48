// Test helper: the source files that lie beside a real archive, by lower-case file name,
// so extracted entries can be compared with them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

inline std::map<std::string, std::filesystem::path> SourcesBeside(const std::filesystem::path& archive)
{
    std::map<std::string, std::filesystem::path> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(archive.parent_path())) {
        if (!e.is_regular_file() || e.path() == archive)
            continue;
        std::string name = e.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        out.emplace(name, e.path());
    }
    return out;
}

inline std::string LowerFileName(std::string_view archivePath)
{
    std::string name(archivePath.substr(archivePath.find_last_of("\\/") + 1));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}
