// Resource ids of Kestrin's toolbar icons, in the order of the toolbar's images 0 to 7.
#pragma once
#define IDR_ICON_OPEN 101
#define IDR_ICON_LIST 102
#define IDR_ICON_TREE 103
#define IDR_ICON_EXPORT_SELECTED 104
#define IDR_ICON_EXPORT_ALL 105
#define IDR_ICON_LANGUAGE 106
#define IDR_ICON_LINK 107
#define IDR_ICON_COUNTER 108
