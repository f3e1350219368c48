/*
 * Picks viewer program names by lower-case extension from a fixed table and finds a program in a
 * list of executable paths by its file name. It builds command lines by converting each path to
 * UTF-8, quoting it with QuoteCommandLineArgument, and converting it back.
 */
#include "ViewerCommand.h"

#include "core/files/PathHelpers.h"
#include "core/text/CodePage.h"
#include "core/text/CommandLine.h"

namespace {

struct ViewerChoice {
    std::string_view extension;
    std::span<const std::u16string_view> programs;
};

constexpr std::u16string_view kNifViewers[] = {u"NifSkope.exe"};
constexpr std::u16string_view kDdsViewers[] = {u"Glimra.exe", u"WTV.exe"};
// Each list is in the order its viewers are tried.
constexpr ViewerChoice kViewers[] = {{"nif", kNifViewers}, {"dds", kDdsViewers}};

// The quoting rules only look at '"' and '\', which UTF-8 never uses inside a character.
std::u16string Quoted(const WideText& text)
{
    return Utf8ToWide(QuoteCommandLineArgument(WideToUtf8(text)), true).Str();
}

std::u16string_view NameAfterLastSeparator(std::u16string_view path)
{
    // Only backslashes separate folders here, so a path using "/" is compared as a whole.
    const auto slash = path.find_last_of(u'\\');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::span<const std::u16string_view> ViewersForExtension(std::string_view lowerExtension)
{
    for (const ViewerChoice& v : kViewers)
        if (v.extension == lowerExtension)
            return v.programs;
    return {};
}

WideText FindProgramInExeList(const std::vector<WideText>& exeList, std::u16string_view name)
{
    for (const WideText& path : exeList)
        if (PathTextEqual(NameAfterLastSeparator(path.View()), name))
            return path;
    return {};
}

WideText ViewerCommandLine(const WideText& program, const WideText& file)
{
    return WideText(Quoted(program) + u" " + Quoted(file));
}

WideText ExplorerSelectCommandLine(const WideText& explorer, const WideText& file)
{
    // The quoted file follows "/select," with no blank in between.
    return WideText(Quoted(explorer) + u" /select," + Quoted(file));
}
