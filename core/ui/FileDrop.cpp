/*
 * Keeps a global list of windows that accept shell file drops, subclassing each once so
 * WM_DROPFILES reaches its stored callback and other messages go to the procedure it replaced.
 * Entries are found by a linear search and addressed by 1-based position, 0 meaning absent. A
 * window's entry leaves the list in its WM_NCDESTROY, after the old procedure is put back.
 */
#include "FileDrop.h"

#include "UiHandles.h"

#include <shellapi.h>

std::vector<FileDropTarget> gFileDropTargets;

int FindFileDropTarget(HWND window)
{
    for (std::size_t i = 0; i < gFileDropTargets.size(); ++i) {
        if (gFileDropTargets[i].window == window)
            return int(i + 1);
    }
    return 0;
}

void RegisterFileDrop(HWND window, FileDropCallback callback)
{
    // A second registration is ignored, so the first callback and the first saved procedure stay.
    if (FindFileDropTarget(window))
        return;
    DragAcceptFiles(window, TRUE);
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FileDropWindowProc)));
    gFileDropTargets.push_back({window, std::move(callback), previous});
}

LRESULT CALLBACK FileDropWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    int position = FindFileDropTarget(hwnd);
    if (!position)
        return 0;
    if (msg == WM_DROPFILES) {
        DispatchDroppedFiles(reinterpret_cast<HDROP>(wp), hwnd);
        return 0;
    }
    WNDPROC previous = gFileDropTargets[std::size_t(position - 1)].previousProc;
    if (msg == WM_NCDESTROY) {
        // The handle may be reused by a later window, which must be able to register anew.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        // The entry goes before the old procedure runs; WM_NCDESTROY is still passed on below.
        gFileDropTargets.erase(gFileDropTargets.begin() + (position - 1));
    }
    return CallWindowProcW(previous, hwnd, msg, wp, lp);
}

void DispatchDroppedFiles(HDROP drop, HWND window)
{
    // Owned for the whole call, so the drop is released on the early return too.
    UniqueDrop owned(drop);
    int position = FindFileDropTarget(window);
    if (!position)
        return;
    // A copy: the callback may register or destroy windows and so change the list.
    FileDropCallback callback = gFileDropTargets[std::size_t(position - 1)].callback;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    auto count = int(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0));
    for (int index = 1; index <= count; ++index) {
        // With no buffer the call gives the length without the terminator. The buffer gets one
        // more unit, e.g. 6 for "a.txt", and is then cut back to the copied length.
        UINT length = DragQueryFileW(drop, UINT(index - 1), nullptr, 0);
        if (length == 0)
            continue;
        std::wstring path(length + 1, L'\0');
        UINT got = DragQueryFileW(drop, UINT(index - 1), path.data(), length + 1);
        if (got == 0)
            continue;
        path.resize(got);
        WideText text = WideText::FromWide(path);
        // The index handed on is 1-based, running from 1 to count.
        callback(count, index, text, WideExtension(text));
    }
}
