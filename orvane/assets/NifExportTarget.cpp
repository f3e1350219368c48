/*
 * Maps a texture path named by a mesh to the file it is exported to under a folder. Mode 1 keeps
 * only the file name; mode 0 keeps the path under a Textures subtree. JoinInsideFolder does the
 * final join, and when it gives nothing, so does this.
 */
#include "orvane/assets/NifExportTarget.h"

#include "gamedata/archive/ExtractTarget.h"

#include <algorithm>
#include <cctype>

namespace {

// The casts to unsigned char keep std::tolower defined for bytes above 127.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test comes first so std::equal never reads past the end of text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::optional<std::string> NifTextureExportPath(std::string_view folder, std::string_view texture, int mode)
{
    if (mode == 1) {
        // Both separators count. For example, "textures\a\b.dds" gives "b.dds", and a name with no
        // separator is used whole.
        const std::size_t slash = texture.find_last_of("\\/");
        return JoinInsideFolder(folder, slash == std::string_view::npos ? texture : texture.substr(slash + 1));
    }
    if (mode != 0)
        return std::nullopt;
    // Only one leading backslash is dropped, so "\a\b.dds" becomes "a\b.dds" and then
    // "Textures\a\b.dds".
    std::string_view t = texture;
    if (!t.empty() && t.front() == '\\')
        t.remove_prefix(1);
    std::string relative;
    // substr(5) drops "data\" but keeps the source's own case. "Data\Textures\a\b.dds" gives
    // "Textures\a\b.dds", while "textures\..." stays lower case.
    if (StartsWithNoCase(t, "data\\textures\\"))
        relative = t.substr(5);
    else if (StartsWithNoCase(t, "textures\\"))
        relative = t;
    else
        relative = "Textures\\" + std::string(t);
    return JoinInsideFolder(folder, relative);
}
