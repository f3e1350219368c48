// Command lines of the programs an extracted file is opened with: each path becomes
// exactly one argument, whatever blanks, quotes or characters it holds.
#pragma once

#include "core/text/WideText.h"

#include <span>
#include <string_view>
#include <vector>

// The viewers tried in turn for a file type (lower-case extension); empty for other types.
[[nodiscard]] std::span<const std::u16string_view> ViewersForExtension(std::string_view lowerExtension);

// The first path of the list whose file name equals name, case ignored; empty when none.
[[nodiscard]] WideText FindProgramInExeList(const std::vector<WideText>& exeList, std::u16string_view name);

// program and file, each quoted.
[[nodiscard]] WideText ViewerCommandLine(const WideText& program, const WideText& file);
// Explorer showing the file selected: explorer, then "/select," and the quoted file.
[[nodiscard]] WideText ExplorerSelectCommandLine(const WideText& explorer, const WideText& file);
