#include "CodePatchLength.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PatchCase {
    const char* what;
    CodeMode mode;
    std::vector<std::uint8_t> code;
    std::size_t needed;
    std::optional<std::size_t> length;
};

TEST(PatchableLength, CoversWholeInstructionsOrRefuses)
{
    const PatchCase cases[] = {
        {"x64 push, sub, pxor, mov [rsp+disp32]", CodeMode::X64,
         {0x53, 0x48, 0x83, 0xEC, 0x50, 0x66, 0x0F, 0xEF, 0xC0, 0x8B, 0x84, 0x24, 0x80, 0, 0, 0, 0xC7}, 14, 16},
        {"x64 8-byte lea nop, push, push, sub imm32", CodeMode::X64,
         {0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0, 0x56, 0x53, 0x48, 0x81, 0xEC, 0x88, 0x02, 0, 0}, 14, 17},
        {"x64 lea nop, sub, lea, cmp imm8", CodeMode::X64,
         {0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0, 0x48, 0x83, 0xEC, 0x38, 0x8D, 0x42, 0x08, 0x83, 0xF8, 0x04}, 14, 15},
        {"x64 RIP-relative mov and movabs", CodeMode::X64,
         {0x48, 0x8B, 0x05, 1, 2, 3, 4, 0x48, 0xB8, 1, 2, 3, 4, 5, 6, 7, 8}, 14, 17},
        {"x64 ends exactly at the jmp", CodeMode::X64,
         {0x48, 0xC7, 0x44, 0x24, 0x28, 0, 0, 0, 0, 0xE9, 1, 2, 3, 4, 0xCC}, 14, 14},
        {"x64 too short: lea, ret", CodeMode::X64, {0x8D, 0x41, 0x01, 0xC3, 0xCC, 0xCC, 0xCC, 0xCC}, 14, std::nullopt},
        {"x64 import thunk jmp [rip]", CodeMode::X64, {0xFF, 0x25, 1, 2, 3, 4, 0x90, 0x90}, 14, std::nullopt},
        {"x64 unknown opcode", CodeMode::X64, {0x53, 0x0F, 0x38, 0x00, 0xC0}, 14, std::nullopt},
        {"x64 cut instruction", CodeMode::X64, {0x53, 0x48, 0x81, 0xEC, 0x88}, 14, std::nullopt},
        {"x86 hot-patch prologue", CodeMode::X86, {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10}, 5, 5},
        {"x86 push ebp, mov, sub imm32", CodeMode::X86, {0x55, 0x89, 0xE5, 0x81, 0xEC, 0, 1, 0, 0}, 5, 9},
        {"x86 0x48 is dec eax", CodeMode::X86, {0x48, 0x48, 0x48, 0x48, 0x48}, 5, 5},
        {"x86 ret 8 ending exactly at the patch end", CodeMode::X86, {0x31, 0xC0, 0xC2, 0x08, 0x00, 0x90}, 5, 5},
        {"x86 ret too early", CodeMode::X86, {0x31, 0xC0, 0xC3, 0x90, 0x90, 0x90}, 5, std::nullopt},
        {"x86 16-bit operand mov imm16", CodeMode::X86, {0x66, 0xB8, 1, 2, 0x66, 0xC7, 0x00, 3, 4}, 5, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PatchableLength(c.code, c.needed, c.mode), c.length) << c.what;
}

TEST(DecodeInstruction, MarksFlowEnds)
{
    const std::vector<std::uint8_t> ends[] = {{0xC3}, {0xCC}, {0xEB, 0x00}, {0xE9, 0, 0, 0, 0}, {0xFF, 0xE0}, {0x0F, 0x0B}};
    for (const auto& code : ends) {
        auto d = DecodeInstruction(code, CodeMode::X64);
        ASSERT_TRUE(d.has_value());
        EXPECT_TRUE(d->endsFlow);
        EXPECT_EQ(d->length, code.size());
    }
    auto call = DecodeInstruction(std::vector<std::uint8_t>{0xFF, 0x15, 0, 0, 0, 0}, CodeMode::X64);
    ASSERT_TRUE(call.has_value());
    EXPECT_FALSE(call->endsFlow);
    EXPECT_EQ(call->length, 6u);
}

TEST(MakeJumpPatch, JumpsToTheReplacementAndPadsWithInt3)
{
    EXPECT_EQ(MakeJumpPatch(0x7FF800001000, 0x140001234, 16, CodeMode::X64),
              (std::vector<std::uint8_t>{0xFF, 0x25, 0, 0, 0, 0, 0x34, 0x12, 0, 0x40, 1, 0, 0, 0, 0xCC, 0xCC}));
    EXPECT_EQ(MakeJumpPatch(0x00401000, 0x77001000, 5, CodeMode::X86),
              (std::vector<std::uint8_t>{0xE9, 0xFB, 0xFF, 0xBF, 0x76}));
    // A replacement below the target: the displacement wraps modulo 2^32.
    EXPECT_EQ(MakeJumpPatch(0x77001000, 0x00401000, 6, CodeMode::X86),
              (std::vector<std::uint8_t>{0xE9, 0xFB, 0xFF, 0x3F, 0x89, 0xCC}));
}

} // namespace
