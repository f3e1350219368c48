// Recursive file search.
#pragma once

#include "WideText.h"

#include <vector>

// Full paths of the files matching pattern (wildcards * and ?, case ignored) in folder and,
// when recurse, in all its sub-folders.
[[nodiscard]] std::vector<WideText> FindFilesInTree(const WideText& folder, const WideText& pattern, bool recurse);
