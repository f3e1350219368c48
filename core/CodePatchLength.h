// How many bytes at the start of a function a jump may overwrite: whole instructions only,
// and never past the function's end. A length decoder for the instructions that compilers
// put in function prologues; anything it does not know is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

enum class CodeMode { X86, X64 };

// The length of one instruction at the start of code; nothing when it is unknown or cut.
struct DecodedInstruction {
    std::size_t length = 0;
    bool endsFlow = false;  // ret, jmp, int3, hlt, ud2: what follows may be another function
};
[[nodiscard]] std::optional<DecodedInstruction> DecodeInstruction(std::span<const std::uint8_t> code, CodeMode mode);

// The number of bytes of whole instructions that covers at least needed bytes; nothing when
// an unknown instruction comes first or the function ends (ret, jmp, ...) before needed.
[[nodiscard]] std::optional<std::size_t> PatchableLength(std::span<const std::uint8_t> code, std::size_t needed,
                                                         CodeMode mode);
