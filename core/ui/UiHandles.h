// Move-only owners of the UI toolkit's handles: icons, GDI objects, global memory, drop
// handles, top-level windows, shell item-id lists and loaded modules. Each releases its
// handle with the one call that matches how it was made.
#pragma once
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <utility>

template <typename Handle, typename Traits>
class UniqueUiHandle {
public:
    UniqueUiHandle() = default;
    explicit UniqueUiHandle(Handle h) : h_(h) {}
    UniqueUiHandle(UniqueUiHandle&& o) noexcept : h_(std::exchange(o.h_, Handle{})) {}
    UniqueUiHandle& operator=(UniqueUiHandle&& o) noexcept
    {
        if (this != &o)
            Reset(std::exchange(o.h_, Handle{}));
        return *this;
    }
    UniqueUiHandle(const UniqueUiHandle&) = delete;
    UniqueUiHandle& operator=(const UniqueUiHandle&) = delete;
    ~UniqueUiHandle() { Reset(); }

    explicit operator bool() const { return h_ != Handle{}; }
    Handle Get() const { return h_; }
    [[nodiscard]] Handle Release() { return std::exchange(h_, Handle{}); }
    void Reset(Handle h = Handle{})
    {
        if (h_ != Handle{})
            Traits::Free(h_);
        h_ = h;
    }

private:
    Handle h_{};
};

struct IconTraits { static void Free(HICON h) { DestroyIcon(h); } };
struct GdiObjectTraits { static void Free(HGDIOBJ h) { DeleteObject(h); } };
struct GlobalMemoryTraits { static void Free(HGLOBAL h) { GlobalFree(h); } };
struct DropTraits { static void Free(HDROP h) { DragFinish(h); } };
struct WindowTraits { static void Free(HWND h) { DestroyWindow(h); } };
struct ItemIdListTraits { static void Free(PIDLIST_ABSOLUTE p) { CoTaskMemFree(p); } };
struct ModuleTraits { static void Free(HMODULE h) { FreeLibrary(h); } };

using UniqueIcon = UniqueUiHandle<HICON, IconTraits>;
using UniqueFont = UniqueUiHandle<HFONT, GdiObjectTraits>;
using UniqueBitmap = UniqueUiHandle<HBITMAP, GdiObjectTraits>;
using UniqueBrush = UniqueUiHandle<HBRUSH, GdiObjectTraits>;
using UniqueGlobal = UniqueUiHandle<HGLOBAL, GlobalMemoryTraits>;
// A drop handle of WM_DROPFILES; DragFinish frees it.
using UniqueDrop = UniqueUiHandle<HDROP, DropTraits>;
// A top-level window this code created; child controls belong to their parents instead.
using UniqueWindow = UniqueUiHandle<HWND, WindowTraits>;
using UniqueItemIdList = UniqueUiHandle<PIDLIST_ABSOLUTE, ItemIdListTraits>;
using UniqueModule = UniqueUiHandle<HMODULE, ModuleTraits>;

// A window's device context for the length of a scope.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc()
    {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A GDI object selected into a device context until the scope ends.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject()
    {
        if (old_)
            SelectObject(dc_, old_);
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};
#endif
