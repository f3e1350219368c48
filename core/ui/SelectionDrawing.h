// Selected rows and tree items drawn in the system's highlight colours whether or not their
// control has the focus: some systems draw an unfocused selection in the face grey, so after
// a click into a neighbouring control the user cannot see which folder or row is chosen.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <optional>

// The answer to NM_CUSTOMDRAW of a tree view (nothing for stages it leaves to the tree).
[[nodiscard]] std::optional<LRESULT> DrawTreeSelectionHighlighted(NMTVCUSTOMDRAW& draw);
// The same for a list view.
[[nodiscard]] std::optional<LRESULT> DrawListSelectionHighlighted(NMLVCUSTOMDRAW& draw);
