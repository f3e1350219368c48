/*
 * Tests the registry helpers against a freshly made key under HKEY_CURRENT_USER, plus one test
 * against the 32-bit view of HKEY_LOCAL_MACHINE. The fixture creates a uniquely named key before
 * each test and deletes its whole tree afterwards, so tests never see one another's values. Each
 * value written through RegistryWriteValue or RegistryWriteMultiText is read back through the
 * matching reader. Raw Win32 calls plant data the helpers did not write and check for keys the
 * helpers must not have created. The first argument 3 goes with HKEY_CURRENT_USER paths, 4 with a
 * HKEY_LOCAL_MACHINE path, and 0, 6 and -1 must be refused.
 */
#include "Registry.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// A scratch key under HKEY_CURRENT_USER\Software, removed with everything below it.
class ScratchKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The steady-clock tick count makes the key name differ from run to run, so a key left
        // behind by an aborted run is not reused.
        path = "Software\\OrvaneTest" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        HKEY key = nullptr;
        // A fatal failure in SetUp keeps the test body from running against a key that does not
        // exist.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // RegDeleteTreeA also removes the subkeys made by MakeSubkey; a plain key delete fails on a
    // key that still has children.
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str()); }
    void MakeSubkey(const std::string& name)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (path + "\\" + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    std::string path;
};

// Copies the characters as bytes, embedded NULs included when the view was built with an explicit
// length.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST_F(ScratchKey, ValuesOfEachTypeComeBackAsWritten)
{
    // Each case carries its own terminators: the 17 bytes of the first are the 16 path characters
    // plus one NUL, and the multi-text ends in two NULs.
    const std::pair<DWORD, std::vector<std::uint8_t>> cases[] = {
        {REG_SZ, Bytes(std::string_view("C:\\Games\\Skyrim\\\0", 17))},
        {REG_MULTI_SZ, Bytes(std::string_view("a\0bb\0\0", 6))},
        {REG_EXPAND_SZ, Bytes(std::string_view("%TEMP%\\x\0", 9))},
        {REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {REG_BINARY, {0, 1, 2, 0xFF}},
    };
    // Every round overwrites the same value name, so each read shows that the last write replaced
    // both the type and the data.
    for (const auto& [type, data] : cases) {
        // Failures are tagged with the type code of the current case.
        SCOPED_TRACE(type);
        ASSERT_TRUE(RegistryWriteValue(3, path, "Value", type, data));
        auto read = RegistryReadValue(3, path, "Value");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->type, type);
        EXPECT_EQ(read->data, data);
    }
    // The loop's last case left REG_BINARY data in the value.
    EXPECT_EQ(RegistryReadText(3, path, "Value"), "");  // binary is no text
    ASSERT_TRUE(RegistryWriteValue(3, path, "Installed Path", REG_SZ, Bytes(std::string_view("D:\\Sky\\\0", 8))));
    // The stored trailing NUL does not appear in the returned text.
    EXPECT_EQ(RegistryReadText(3, path, "Installed Path"), "D:\\Sky\\");
}

TEST_F(ScratchKey, MultiTextsKeepCharactersOutsideTheCodePage)
{
    // The second and third items hold Cyrillic and CJK letters, so equality after the round trip
    // shows that no item was narrowed through the code page.
    const std::vector<std::wstring> items{L"C:\\Textures", L"D:\\\u0422\u0435\u043a\u0441\u0442\u0443\u0440\u044b",
                                          L"E:\\\u6750\u8d28"};
    ASSERT_TRUE(RegistryWriteMultiText(3, path, "Folders", items));
    EXPECT_EQ(RegistryReadMultiText(3, path, "Folders"), items);

    // Stored without its final terminators, and with an empty item in the middle.
    const wchar_t raw[] = {L'a', 0, 0, L'b', L'c'};
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    // sizeof raw is 10 bytes: five UTF-16 units with no closing double NUL.
    RegSetValueExW(key, L"Raw", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(raw), sizeof raw);
    // The 4 bytes are L"x" with its terminator, stored as REG_SZ so that the multi-text reader
    // must refuse it by its type.
    RegSetValueExW(key, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
    RegCloseKey(key);
    // The reader splits at NULs, drops the empty item between the two NULs, and still returns the
    // unterminated tail as "bc".
    EXPECT_EQ(RegistryReadMultiText(3, path, "Raw"), (std::vector<std::wstring>{L"a", L"bc"}));
    EXPECT_FALSE(RegistryReadMultiText(3, path, "Text").has_value());
    EXPECT_FALSE(RegistryReadMultiText(3, path, "absent").has_value());
    // Writing into a missing subkey fails rather than creating that subkey.
    EXPECT_FALSE(RegistryWriteMultiText(3, path + "\\absent", "x", items));
}

TEST_F(ScratchKey, MissingValuesKeysAndKindsGiveNothing)
{
    EXPECT_FALSE(RegistryReadValue(3, path, "absent").has_value());
    EXPECT_FALSE(RegistryReadValue(3, path + "\\absent", "x").has_value());
    // A failed write must not create the key either, which the open that follows checks.
    EXPECT_FALSE(RegistryWriteValue(3, path + "\\absent", "x", REG_SZ, Bytes(std::string_view("a\0", 2))));
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, (path + "\\absent").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    for (int kind : {0, 6, -1}) {
        EXPECT_FALSE(RegistryWriteValue(kind, path, "x", REG_SZ, Bytes(std::string_view("a\0", 2))));
        EXPECT_FALSE(RegistryReadValue(kind, path, "x").has_value());
    }
    // None of the refused writes stored anything, so the scratch key still has no value "x".
    EXPECT_FALSE(RegistryReadValue(3, path, "x").has_value());
}

TEST_F(ScratchKey, SubkeysAreListedAndTooLongNamesSkipped)
{
    // A key without subkeys lists as empty.
    EXPECT_TRUE(RegistryEnumSubkeys(3, path).empty());
    MakeSubkey("Render Settings");
    MakeSubkey("NifSkope");
    MakeSubkey(std::string(40, 'L'));
    // With a limit of 20 the 40-character name is left out, while the 8- and 15-character names
    // stay.
    auto names = RegistryEnumSubkeys(3, path, 20);
    // Enumeration order is not asserted, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"NifSkope", "Render Settings"}));
    // Without the limit argument, all three names come back, including the 40-character one.
    EXPECT_EQ(RegistryEnumSubkeys(3, path).size(), 3u);
    EXPECT_TRUE(RegistryEnumSubkeys(3, path + "\\absent").empty());
}

TEST(Registry, ReadsLocalMachineSoftwareInThe32BitView)
{
    const std::string game = "SOFTWARE\\Bethesda Softworks\\OrvaneTestGame";
    HKEY key = nullptr;
    // KEY_WOW64_32KEY creates the key in the 32-bit view whatever word size the test is built for.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, game.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char path[] = "C:\\Games\\Test\\";
    // sizeof(path) counts the closing NUL, so the stored REG_SZ data is terminated.
    RegSetValueExA(key, "Installed Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof(path));
    RegCloseKey(key);

    // The value exists only in the 32-bit view, so a correct read shows that kind 4 went there.
    EXPECT_EQ(RegistryReadText(4, game, "Installed Path"), path);
#ifdef _WIN64
    // The 64-bit view does not hold it: the read really went to the 32-bit one.
    HKEY native = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, game.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &native), ERROR_SUCCESS);
#endif
    // The delete names the same 32-bit view; without that flag it would look in the native view.
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, game.c_str(), KEY_WOW64_32KEY, 0);
}

} // namespace
