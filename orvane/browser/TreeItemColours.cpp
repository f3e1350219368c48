/*
 * Defines the parallel item and colour lists of both coloured trees.
 */
#include "orvane/browser/TreeItemColours.h"

std::vector<HTREEITEM> gResourceTreeItems;
std::vector<TreeItemColours> gResourceTreeColours;
std::vector<HTREEITEM> gNodeInfoItems;
std::vector<TreeItemColours> gNodeInfoColours;
