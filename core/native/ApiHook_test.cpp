/*
 * Tests ApiHook on functions of this program and on DrawTextA in user32. Each test records the
 * target's bytes and page protection first, then checks what hooking, Unpatch, Repatch and Unhook
 * leave behind. Replacements reach the real function through a global ApiHook, taking the jump
 * out, calling, and putting it back. ReturnZero is written in assembly so that its three bytes are
 * fixed and shorter than either jump.
 */
#include "ApiHook.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Functions of this program to hook; called through volatile pointers so that the calls
// stay calls.
__attribute__((noinline)) int SlowSum(int n)
{
    // The volatile sum keeps the loop in the compiled body.
    volatile int sum = 0;
    for (int i = 1; i <= n; ++i)
        sum = sum + i;
    return sum;
}
// Serves only as a replacement address in the tests that expect refusal.
__attribute__((noinline)) int Tiny(int x) { return x + 1; }
// Three bytes (xor eax, eax; ret): shorter than the jump on either word size, whatever the
// compiler makes of a plain C++ function.
__attribute__((naked, noinline)) int ReturnZero() { asm volatile("xorl %eax, %eax\n\tret"); }
// The replacement offered for ReturnZero; it is never reached because that hook is refused.
__attribute__((noinline)) int ReturnThousand() { return 1000; }

// Each call reads the volatile pointer and jumps into the code as it is at that moment, patched or
// not.
int (*volatile gSlowSum)(int) = &SlowSum;
int (*volatile gReturnZero)() = &ReturnZero;

// Set by the first test before hooking, and dereferenced by SlowSumPlusThousand.
ApiHook* gHookUnderTest = nullptr;

// The replacement's pattern: the real function with the hook out, then the hook back.
__attribute__((noinline)) int SlowSumPlusThousand(int n)
{
    gHookUnderTest->Unpatch();
    // With the jump out, gSlowSum runs the original code: 4 gives 10, so the replacement returns
    // 1010.
    int real = gSlowSum(n);
    gHookUnderTest->Repatch();
    return real + 1000;
}

std::vector<std::uint8_t> BytesAt(const void* p, std::size_t n)
{
    auto* b = static_cast<const std::uint8_t*>(p);
    return {b, b + n};
}

DWORD ProtectionAt(const void* p)
{
    MEMORY_BASIC_INFORMATION info{};
    // A failed query leaves info zeroed, so the protection then reads 0.
    VirtualQuery(p, &info, sizeof(info));
    return info.Protect;
}

TEST(ApiHook, HooksAFunctionOfThisProgramAndPutsEverythingBack)
{
    void* target = reinterpret_cast<void*>(gSlowSum);
    // 32 bytes cover the patch on both word sizes.
    const auto original = BytesAt(target, 32);
    const DWORD protection = ProtectionAt(target);
    ApiHook hook;
    gHookUnderTest = &hook;
    ASSERT_TRUE(hook.HookAddress(target, reinterpret_cast<const void*>(&SlowSumPlusThousand)));
    EXPECT_GE(hook.PatchBytes().size(), JumpPatchSize(kNativeCodeMode));
    EXPECT_EQ(BytesAt(target, hook.PatchBytes().size()), hook.PatchBytes());
    EXPECT_EQ(hook.SavedBytes(), BytesAt(original.data(), hook.SavedBytes().size()));
    EXPECT_EQ(ProtectionAt(target), protection);  // writable only while the bytes are written

    // SlowSum(4) is 1 + 2 + 3 + 4 = 10, plus 1000 from the replacement.
    EXPECT_EQ(gSlowSum(4), 1010);
    EXPECT_EQ(hook.Unpatch(), hook.SavedBytes());
    EXPECT_EQ(gSlowSum(4), 10);
    EXPECT_EQ(hook.Repatch(), hook.PatchBytes());
    EXPECT_EQ(gSlowSum(4), 1010);
    EXPECT_EQ(ProtectionAt(target), protection);

    EXPECT_TRUE(hook.HookExport("kernel32.dll", "GetTickCount", nullptr));  // already hooked: kept
    EXPECT_EQ(hook.Target(), target);

    EXPECT_TRUE(hook.Unhook());
    EXPECT_EQ(BytesAt(target, 32), original);
    EXPECT_EQ(ProtectionAt(target), protection);
    EXPECT_EQ(gSlowSum(4), 10);
    // A second Unhook finds the object idle.
    EXPECT_FALSE(hook.Unhook());
    EXPECT_TRUE(hook.Unpatch().empty());

    // The same object can hook again after Unhook; 3 sums to 6, giving 1006.
    ASSERT_TRUE(hook.HookAddress(target, reinterpret_cast<const void*>(&SlowSumPlusThousand)));  // again
    EXPECT_EQ(gSlowSum(3), 1006);
    EXPECT_TRUE(hook.Unhook());
    EXPECT_EQ(BytesAt(target, 32), original);
}

TEST(ApiHook, RefusesAFunctionTooShortForTheJump)
{
    void* target = reinterpret_cast<void*>(gReturnZero);
    const auto original = BytesAt(target, 16);
    ApiHook hook;
    EXPECT_FALSE(hook.HookAddress(target, reinterpret_cast<const void*>(&ReturnThousand)));
    EXPECT_FALSE(hook.IsHooked());
    EXPECT_EQ(BytesAt(target, 16), original);
    EXPECT_EQ(gReturnZero(), 0);
}

TEST(ApiHook, MissingModulesAndExportsAreNotHooked)
{
    ApiHook hook;
    EXPECT_FALSE(hook.HookExport("no-such-module.dll", "X", reinterpret_cast<const void*>(&Tiny)));
    EXPECT_FALSE(hook.HookExport("user32.dll", "NoSuchExport", reinterpret_cast<const void*>(&Tiny)));
    EXPECT_FALSE(hook.HookAddress(nullptr, reinterpret_cast<const void*>(&Tiny)));
    EXPECT_FALSE(hook.IsHooked());
}

// Global so that the free function CountingDrawTextA can reach it; its destructor unhooks at exit
// if the test stopped midway.
ApiHook gDrawHook;
int gDrawCalls = 0;

// Declared WINAPI to match DrawTextA's calling convention, because the jump hands over the
// caller's arguments as they are.
int WINAPI CountingDrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    ++gDrawCalls;
    gDrawHook.Unpatch();
    int result = DrawTextA(dc, text, count, rect, format);
    gDrawHook.Repatch();
    return result;
}

TEST(ApiHook, HooksAFunctionOfASystemDll)
{
    void* target = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "DrawTextA"));
    ASSERT_NE(target, nullptr);
    const auto original = BytesAt(target, 32);
    const DWORD protection = ProtectionAt(target);
    HDC dc = CreateCompatibleDC(nullptr);
    RECT rect{0, 0, 200, 50};
    // DT_CALCRECT measures instead of drawing, and plain keeps the unhooked result for comparison.
    const int plain = DrawTextA(dc, "abc", -1, &rect, DT_CALCRECT);

    ASSERT_TRUE(gDrawHook.HookExport("user32.dll", "DrawTextA", reinterpret_cast<const void*>(&CountingDrawTextA)));
    EXPECT_EQ(gDrawHook.Target(), target);
    gDrawCalls = 0;
    // The call runs the counter once and then the real function.
    EXPECT_EQ(DrawTextA(dc, "abc", -1, &rect, DT_CALCRECT), plain);
    EXPECT_EQ(gDrawCalls, 1);
    gDrawHook.Unpatch();
    // With the jump out, the call skips the counter, so the count stays 1.
    EXPECT_EQ(DrawTextA(dc, "abc", -1, &rect, DT_CALCRECT), plain);
    gDrawHook.Repatch();
    EXPECT_EQ(gDrawCalls, 1);

    EXPECT_TRUE(gDrawHook.Unhook());
    EXPECT_EQ(BytesAt(target, 32), original);
    EXPECT_EQ(ProtectionAt(target), protection);
    // After Unhook, the counter is no longer reached.
    DrawTextA(dc, "abc", -1, &rect, DT_CALCRECT);
    EXPECT_EQ(gDrawCalls, 1);
    DeleteDC(dc);
}

} // namespace
