/*
 * Installs and removes one inline jump per ApiHook object. HookExport resolves a module export,
 * loading the module when needed, and hands the address to HookAddress. That function measures how
 * many whole instructions to overwrite, saves those bytes, builds the jump and writes it. Repatch
 * and Unpatch rewrite the jump or the saved bytes while the hook stays registered, and Unhook
 * writes the saved bytes and forgets the target; every write goes through WriteCode.
 */
#include "ApiHook.h"

#include "core/text/CodePage.h"

#include <algorithm>
#include <cstring>
#include <string>

bool ApiHook::HookExport(std::string_view module, std::string_view exportName, const void* replacement)
{
    if (target_)
        return true;
    std::wstring name = CodePageToWide(module, 0).WStr();
    HMODULE handle = GetModuleHandleW(name.c_str());
    if (!handle)
        handle = LoadLibraryW(name.c_str());
    if (!handle)
        return false;
    void* target = reinterpret_cast<void*>(GetProcAddress(handle, std::string(exportName).c_str()));
    return HookAddress(target, replacement);
}

bool ApiHook::HookAddress(void* target, const void* replacement)
{
    // A second hook on the same object is refused here, whereas HookExport answers true.
    if (!target || !replacement || target_)
        return false;
    auto* code = static_cast<std::uint8_t*>(target);
    // The decoder looks at most one instruction (15 bytes) past the jump's size, and never
    // past the committed memory that holds the function.
    MEMORY_BASIC_INFORMATION region{};
    // Memory that is free or only reserved cannot hold the function, so the hook is refused before
    // any byte is read.
    if (!VirtualQuery(code, &region, sizeof(region)) || region.State != MEM_COMMIT)
        return false;
    auto regionEnd = static_cast<std::uint8_t*>(region.BaseAddress) + region.RegionSize;
    const std::size_t jumpSize = JumpPatchSize(kNativeCodeMode);
    // The window is jumpSize + 15 bytes, or fewer when the region ends sooner; on 64-bit that is
    // 14 + 15 = 29 bytes.
    std::span<const std::uint8_t> prologue(code, std::min<std::size_t>(jumpSize + 15, regionEnd - code));
    // Empty when the instructions covering the jump cannot be decoded or do not fit in the window.
    auto length = PatchableLength(prologue, jumpSize, kNativeCodeMode);
    if (!length)
        return false;
    saved_.assign(code, code + *length);
    patch_ = MakeJumpPatch(reinterpret_cast<std::uintptr_t>(target), reinterpret_cast<std::uintptr_t>(replacement),
                           *length, kNativeCodeMode);
    // target_ is set before the write because WriteCode writes at target_.
    target_ = code;
    // Reading the bytes back catches a write that did not take; the saved bytes are then written
    // back and the object returns to idle.
    if (!WriteCode(patch_) || std::memcmp(code, patch_.data(), patch_.size()) != 0) {
        WriteCode(saved_);
        target_ = nullptr;
        saved_.clear();
        return false;
    }
    return true;
}

std::vector<std::uint8_t> ApiHook::Repatch()
{
    // Empty when idle or when the page could not be made writable.
    if (!target_ || !WriteCode(patch_))
        return {};
    return patch_;
}

std::vector<std::uint8_t> ApiHook::Unpatch()
{
    if (!target_ || !WriteCode(saved_))
        return {};
    return saved_;
}

bool ApiHook::Unhook()
{
    if (!target_)
        return false;
    // The object becomes idle whatever WriteCode returns.
    WriteCode(saved_);
    target_ = nullptr;
    saved_.clear();
    return true;
}

bool ApiHook::WriteCode(const std::vector<std::uint8_t>& bytes)
{
    DWORD old = 0;
    if (!VirtualProtect(target_, bytes.size(), PAGE_EXECUTE_READWRITE, &old))
        return false;
    std::memcpy(target_, bytes.data(), bytes.size());
    DWORD scratch = 0;
    // The previous protection is put back; scratch only receives the value being replaced.
    VirtualProtect(target_, bytes.size(), old, &scratch);
    // Flushing keeps the processor from running stale copies of the rewritten bytes.
    FlushInstructionCache(GetCurrentProcess(), target_, bytes.size());
    return true;
}
