#include "CodePatchLength.h"

namespace {

enum Imm : std::uint8_t { None, Imm8, Imm16, ImmZ, ImmV };  // ImmZ: 16 or 32, ImmV: 16, 32 or 64 (mov r, imm)

struct OpInfo {
    bool known = false;
    bool modrm = false;
    Imm imm = None;
    bool endsFlow = false;
};

OpInfo OneByte(std::uint8_t op, CodeMode mode)
{
    auto alu = [](std::uint8_t o) { return o < 0x40 && (o & 7) <= 5; };
    if (alu(op)) {
        switch (op & 7) {
        case 0: case 1: case 2: case 3: return {true, true};
        case 4: return {true, false, Imm8};
        case 5: return {true, false, ImmZ};
        }
    }
    if (op >= 0x40 && op <= 0x4F)
        return {mode == CodeMode::X86};  // inc/dec (REX prefixes are taken before this)
    if (op >= 0x50 && op <= 0x5F) return {true};
    if (op >= 0x70 && op <= 0x7F) return {true, false, Imm8};
    if (op >= 0x84 && op <= 0x8E) return {true, true};
    if (op >= 0x90 && op <= 0x97) return {true};
    if (op >= 0xB0 && op <= 0xB7) return {true, false, Imm8};
    if (op >= 0xB8 && op <= 0xBF) return {true, false, ImmV};
    switch (op) {
    case 0x63: return {mode == CodeMode::X64, true};
    case 0x68: return {true, false, ImmZ};
    case 0x69: return {true, true, ImmZ};
    case 0x6A: return {true, false, Imm8};
    case 0x6B: return {true, true, Imm8};
    case 0x80: case 0x82: case 0x83: case 0xC0: case 0xC1: case 0xC6: return {mode == CodeMode::X86 || op != 0x82, true, Imm8};
    case 0x81: case 0xC7: return {true, true, ImmZ};
    case 0x8F: return {true, true};
    case 0x98: case 0x99: case 0x9C: case 0x9D: case 0xC9: return {true};
    case 0xA8: return {true, false, Imm8};
    case 0xA9: return {true, false, ImmZ};
    case 0xC2: return {true, false, Imm16, true};
    case 0xC3: case 0xCC: case 0xF4: return {true, false, None, true};
    case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xFE: return {true, true};
    case 0xE8: return {true, false, ImmZ};
    case 0xE9: return {true, false, ImmZ, true};
    case 0xEB: return {true, false, Imm8, true};
    default: return {};
    }
}

OpInfo TwoByte(std::uint8_t op)
{
    if ((op >= 0x10 && op <= 0x17) || (op >= 0x28 && op <= 0x2F) || (op >= 0x40 && op <= 0x6F) ||
        (op >= 0x74 && op <= 0x7F) || (op >= 0x90 && op <= 0x9F) || op >= 0xD0)
        return {true, true};
    if (op >= 0x70 && op <= 0x73) return {true, true, Imm8};
    if (op >= 0x80 && op <= 0x8F) return {true, false, ImmZ};  // jcc rel32 (no 16-bit form in use)
    switch (op) {
    case 0x1F: case 0xA3: case 0xAB: case 0xAF: case 0xB6: case 0xB7: case 0xBE: case 0xBF: case 0xB3: case 0xBB:
    case 0xBC: case 0xBD: case 0xC0: case 0xC1: return {true, true};
    case 0xA4: case 0xAC: case 0xBA: case 0xC6: return {true, true, Imm8};
    case 0xA2: case 0x05: return {true};
    case 0x0B: return {true, false, None, true};
    default: return {};
    }
}

} // namespace

std::optional<DecodedInstruction> DecodeInstruction(std::span<const std::uint8_t> code, CodeMode mode)
{
    std::size_t at = 0;
    bool opsize16 = false, addr16 = false, rexW = false;
    auto byte = [&](std::size_t i) -> std::optional<std::uint8_t> {
        if (i >= code.size())
            return std::nullopt;
        return code[i];
    };
    for (;; ++at) {  // legacy prefixes
        auto b = byte(at);
        if (!b)
            return std::nullopt;
        if (*b == 0x66) opsize16 = true;
        else if (*b == 0x67) addr16 = mode == CodeMode::X86;
        else if (*b != 0xF2 && *b != 0xF3 && *b != 0xF0 && *b != 0x2E && *b != 0x3E && *b != 0x26 && *b != 0x36 &&
                 *b != 0x64 && *b != 0x65)
            break;
        if (at >= 14)
            return std::nullopt;
    }
    if (addr16)
        return std::nullopt;  // 16-bit addressing never appears in this code
    if (mode == CodeMode::X64 && code[at] >= 0x40 && code[at] <= 0x4F) {
        rexW = (code[at] & 8) != 0;
        ++at;
    }
    auto op = byte(at++);
    if (!op)
        return std::nullopt;
    OpInfo info;
    std::uint8_t reg = 0;
    if (*op == 0x0F) {
        auto op2 = byte(at++);
        if (!op2 || *op2 == 0x38 || *op2 == 0x3A)
            return std::nullopt;  // three-byte opcodes are not expected in a prologue
        info = TwoByte(*op2);
    } else {
        info = OneByte(*op, mode);
    }
    if (*op == 0xF6 || *op == 0xF7 || *op == 0xFF)
        info = {true, true};
    if (!info.known)
        return std::nullopt;
    if (info.modrm) {
        auto modrm = byte(at++);
        if (!modrm)
            return std::nullopt;
        std::uint8_t mod = *modrm >> 6, rm = *modrm & 7;
        reg = (*modrm >> 3) & 7;
        if (mod != 3) {
            if (rm == 4) {
                auto sib = byte(at++);
                if (!sib)
                    return std::nullopt;
                if (mod == 0 && (*sib & 7) == 5)
                    at += 4;
            } else if (mod == 0 && rm == 5) {
                at += 4;  // disp32 (RIP-relative in 64-bit code)
            }
            at += mod == 1 ? 1 : mod == 2 ? 4 : 0;
        }
        if ((*op == 0xF6 || *op == 0xF7) && reg <= 1)
            info.imm = *op == 0xF6 ? Imm8 : ImmZ;
        if (*op == 0xFF) {
            if (reg == 7)
                return std::nullopt;
            info.endsFlow = reg == 4 || reg == 5;  // jmp
        }
    }
    switch (info.imm) {
    case None: break;
    case Imm8: at += 1; break;
    case Imm16: at += 2; break;
    case ImmZ: at += opsize16 && *op != 0xE8 && *op != 0xE9 ? 2 : 4; break;
    case ImmV: at += rexW ? 8 : opsize16 ? 2 : 4; break;
    }
    if (at > code.size() || at > 15)
        return std::nullopt;
    return DecodedInstruction{at, info.endsFlow};
}

std::optional<std::size_t> PatchableLength(std::span<const std::uint8_t> code, std::size_t needed, CodeMode mode)
{
    std::size_t covered = 0;
    while (covered < needed) {
        auto instruction = DecodeInstruction(code.subspan(std::min(covered, code.size())), mode);
        if (!instruction)
            return std::nullopt;
        covered += instruction->length;
        if (instruction->endsFlow && covered < needed)
            return std::nullopt;
    }
    return covered;
}

std::vector<std::uint8_t> MakeJumpPatch(std::uint64_t target, std::uint64_t replacement, std::size_t length,
                                        CodeMode mode)
{
    std::vector<std::uint8_t> patch;
    if (mode == CodeMode::X64) {
        patch = {0xFF, 0x25, 0, 0, 0, 0};  // jmp [rip+0]: the address follows the instruction
        for (int i = 0; i < 8; ++i)
            patch.push_back(std::uint8_t(replacement >> (8 * i)));
    } else {
        std::uint32_t displacement = std::uint32_t(replacement) - std::uint32_t(target + 5);
        patch = {0xE9};
        for (int i = 0; i < 4; ++i)
            patch.push_back(std::uint8_t(displacement >> (8 * i)));
    }
    if (length > patch.size())
        patch.resize(length, 0xCC);
    return patch;
}
