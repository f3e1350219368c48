// The coloured nodes of the resource tree and the node-info tree: two parallel lists per
// tree in node insertion order, colours entry k belonging to item entry k. Whoever fills a
// tree appends to both (and empties both with the tree); the main window paints from them.
#pragma once
#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>

#include <vector>

struct TreeItemColours {
    COLORREF text = 0;
    COLORREF background = 0xFFFFFF;
};

extern std::vector<HTREEITEM> gResourceTreeItems;
extern std::vector<TreeItemColours> gResourceTreeColours;
extern std::vector<HTREEITEM> gNodeInfoItems;
extern std::vector<TreeItemColours> gNodeInfoColours;
#endif
