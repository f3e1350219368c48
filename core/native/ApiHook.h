// Redirects a function of a loaded module to a replacement by writing a jump over its first
// instructions, for the whole process. The replacement reaches the real function by taking
// the jump out for the length of its own call (Unpatch, call, Repatch).
//
// The 32-bit build writes a 5-byte relative jump; the 64-bit build an absolute 14-byte jump
// (a relative one cannot reach across the address space). Only whole instructions are
// overwritten, and a function too short for the jump, or starting with an instruction the
// decoder does not know, is refused and left alone.
#pragma once
#ifdef _WIN32
#include "CodePatchLength.h"

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

class ApiHook {
public:
    ApiHook() = default;
    ~ApiHook() { Unhook(); }
    ApiHook(const ApiHook&) = delete;  // two owners of one patch would both take it out
    ApiHook& operator=(const ApiHook&) = delete;

    // Hooks the export of the module (loaded when it is not yet); true when hooked, also
    // when this object already hooks something (that hook stays).
    bool HookExport(std::string_view module, std::string_view exportName, const void* replacement);
    bool HookAddress(void* target, const void* replacement);
    // Write the jump again / the function's own bytes back; the hook stays registered.
    // Each returns the bytes it wrote (empty when nothing is hooked).
    std::vector<std::uint8_t> Repatch();
    std::vector<std::uint8_t> Unpatch();
    // Takes the patch out for good and restores the page protection; false when idle.
    bool Unhook();

    [[nodiscard]] bool IsHooked() const { return target_ != nullptr; }
    [[nodiscard]] void* Target() const { return target_; }
    [[nodiscard]] const std::vector<std::uint8_t>& SavedBytes() const { return saved_; }
    [[nodiscard]] const std::vector<std::uint8_t>& PatchBytes() const { return patch_; }

private:
    // Writes code bytes at the target with the page made writable only for the copy.
    bool WriteCode(const std::vector<std::uint8_t>& bytes);

    std::uint8_t* target_ = nullptr;
    std::vector<std::uint8_t> saved_;
    std::vector<std::uint8_t> patch_;
};

// The kind of code this build runs.
inline constexpr CodeMode kNativeCodeMode = sizeof(void*) == 8 ? CodeMode::X64 : CodeMode::X86;
#endif
