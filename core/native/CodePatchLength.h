// How many bytes at the start of a function a jump may overwrite: whole instructions only,
// and never past the function's end. A length decoder for the instructions that compilers
// put in function prologues; anything it does not know is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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

// The jump from target to replacement, padded with int3 to length: a 5-byte relative jump
// (displacement modulo 2^32) for 32-bit code, an absolute 14-byte jump for 64-bit code.
[[nodiscard]] std::vector<std::uint8_t> MakeJumpPatch(std::uint64_t target, std::uint64_t replacement,
                                                      std::size_t length, CodeMode mode);
[[nodiscard]] constexpr std::size_t JumpPatchSize(CodeMode mode) { return mode == CodeMode::X64 ? 14 : 5; }
