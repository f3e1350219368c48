// Files dropped from the shell onto a window, handed to the window's callback one by one.
#pragma once
#ifdef _WIN32
#include "core/text/WideText.h"

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <vector>

// (file count, 1-based file index, path, extension). The extension is the text after the
// path's last "." (the whole path when it has none). Paths come as UTF-16, any length.
using FileDropCallback = std::function<void(int count, int index, const WideText& path, const WideText& extension)>;

struct FileDropTarget {
    HWND window = nullptr;
    FileDropCallback callback{};
    WNDPROC previousProc = nullptr;
};

// In registration order; a window's entry goes when the window is destroyed.
extern std::vector<FileDropTarget> gFileDropTargets;

// Subclasses the window once; a window already registered keeps its first callback.
void RegisterFileDrop(HWND window, FileDropCallback callback);
// 1-based position of the window in gFileDropTargets, 0 when absent.
[[nodiscard]] int FindFileDropTarget(HWND window);
LRESULT CALLBACK FileDropWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Calls the window's callback for every readable file of the drop, then frees the drop.
void DispatchDroppedFiles(HDROP drop, HWND window);
#endif
