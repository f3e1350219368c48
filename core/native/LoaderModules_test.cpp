#include "LoaderModules.h"

#include "PeHeaders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A process's memory as one block at a fixed address.
class FakeMemory {
public:
    static constexpr std::uint64_t kBase = 0x7FF600000000ull;
    FakeMemory() : bytes_(0x2000) {}
    void Put(std::uint64_t address, std::uint64_t v, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            bytes_.at(address - kBase + i) = std::uint8_t(v >> (8 * i));
    }
    void PutName(std::uint64_t stringAt, std::uint64_t textAt, const std::u16string& text)
    {
        Put(stringAt, text.size() * 2, 2);
        Put(stringAt + 2, text.size() * 2 + 2, 2);
        Put(stringAt + 8, textAt, 8);
        for (std::size_t i = 0; i < text.size(); ++i)
            Put(textAt + 2 * i, text[i], 2);
    }
    ReadMemory64 Reader() const
    {
        return [this](std::uint64_t address, std::size_t count) {
            if (address < kBase || address - kBase >= bytes_.size())
                return std::vector<std::uint8_t>();
            std::size_t at = address - kBase;
            std::size_t n = std::min(count, bytes_.size() - at);
            return std::vector<std::uint8_t>(bytes_.begin() + std::ptrdiff_t(at), bytes_.begin() + std::ptrdiff_t(at + n));
        };
    }

private:
    std::vector<std::uint8_t> bytes_;
};

constexpr std::uint64_t kLdr = FakeMemory::kBase + 0x100;

// Three modules; load order A B C, memory order C A B, initialisation order B.
struct LoaderFixture {
    FakeMemory mem;
    std::uint64_t entry[3] = {FakeMemory::kBase + 0x400, FakeMemory::kBase + 0x600, FakeMemory::kBase + 0x800};
    LoaderFixture()
    {
        const char16_t* names[] = {u"A.EXE", u"ntdll.dll", u"C.dll"};
        for (int i = 0; i < 3; ++i) {
            mem.Put(entry[i] + 0x30, 0x180000000ull + 0x100000ull * std::uint64_t(i), 8);  // DllBase
            mem.PutName(entry[i] + 0x58, FakeMemory::kBase + 0x1000 + 0x100 * std::uint64_t(i), names[i]);
        }
        Chain(0x00, {entry[0], entry[1], entry[2]});
        Chain(0x10, {entry[2], entry[0], entry[1]});
        Chain(0x20, {entry[1]});
    }
    // Links the entries (each at links offset within it) into the list whose head is in the loader data.
    void Chain(std::uint64_t offset, std::vector<std::uint64_t> entries)
    {
        std::uint64_t head = kLdr + 0x10 + offset;
        std::uint64_t previous = head;
        for (auto e : entries) {
            mem.Put(previous, e + offset, 8);
            previous = e + offset;
        }
        mem.Put(previous, head, 8);
    }
    std::vector<LoaderModuleRecord> Walk(ModuleOrder order) const
    {
        auto reader = mem.Reader();
        return WalkLoaderModules(kLdr, ParsePebLoaderData64(reader(kLdr, kPebLoaderData64Size)), order, reader);
    }
};

std::u16string NameOf(const LoaderModuleRecord& r)
{
    std::u16string s;
    for (std::size_t i = 0; i + 1 < r.baseName.size(); i += 2) {
        char16_t c = char16_t(r.baseName[i] | (r.baseName[i + 1] << 8));
        if (c == 0)
            break;
        s += c;
    }
    return s;
}

TEST(WalkLoaderModules, FollowsEachOrderToItsListHead)
{
    LoaderFixture f;
    const std::pair<ModuleOrder, std::vector<std::u16string>> cases[] = {
        {ModuleOrder::Load, {u"A.EXE", u"ntdll.dll", u"C.dll"}},
        {ModuleOrder::Memory, {u"C.dll", u"A.EXE", u"ntdll.dll"}},
        {ModuleOrder::Initialization, {u"ntdll.dll"}},
    };
    for (const auto& [order, names] : cases) {
        auto modules = f.Walk(order);
        std::vector<std::u16string> got;
        for (const auto& m : modules)
            got.push_back(NameOf(m));
        EXPECT_EQ(got, names) << int(order);
    }
    auto modules = f.Walk(ModuleOrder::Load);
    EXPECT_EQ(modules[1].dllBase, 0x180100000ull);
    EXPECT_EQ(modules[1].baseName.size(), 20u);  // MaximumLength: 9 characters and the terminator
}

TEST(WalkLoaderModules, StopsAtAZeroBaseAnUnreadableEntryOrALoop)
{
    LoaderFixture zero;
    zero.mem.Put(zero.entry[0] + 0x30, 0, 8);
    EXPECT_TRUE(zero.Walk(ModuleOrder::Load).empty());

    LoaderFixture unreadable;
    unreadable.mem.Put(unreadable.entry[1], 0x10, 8);  // B's next link points nowhere
    EXPECT_EQ(unreadable.Walk(ModuleOrder::Load).size(), 2u);

    LoaderFixture loop;
    loop.mem.Put(loop.entry[2], loop.entry[0], 8);  // C links back to A, never to the head
    EXPECT_EQ(loop.Walk(ModuleOrder::Load).size(), kMaxLoaderModules);
}

TEST(ReadCountedString, NeverReadsMoreThanTheBufferHolds)
{
    FakeMemory mem;
    mem.PutName(FakeMemory::kBase, FakeMemory::kBase + 0x40, u"abcdef");
    CountedString64 s{12, 4, FakeMemory::kBase + 0x40};  // Length above MaximumLength
    EXPECT_EQ(ReadCountedString(s, mem.Reader()), (std::vector<std::uint8_t>{'a', 0, 'b', 0}));
    CountedString64 unreadable{4, 8, 0x10};
    EXPECT_EQ(ReadCountedString(unreadable, mem.Reader()), std::vector<std::uint8_t>(8, 0));
}

} // namespace
