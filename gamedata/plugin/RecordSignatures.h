// The fixed tables of the plug-in reader: one-letter codes of record types, the subrecord
// signatures a record walk accepts without asking, and the small list searches it uses.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A signature as a 32-bit integer: the four characters in file order, the first in the
// lowest byte ("TES4" is 0x34534554). A text shorter than four bytes is padded with zeros.
[[nodiscard]] constexpr std::uint32_t SignatureOf(std::string_view text)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i)
        v |= std::uint32_t(std::uint8_t(text[i])) << (8 * i);
    return v;
}

// The four characters of a signature integer.
[[nodiscard]] std::string SignatureText(std::uint32_t signature);

struct TypeLetter {
    std::string type;
    std::string letter;
};

// The 15 record types with a one-letter code, in registration order.
[[nodiscard]] std::span<const TypeLetter> RecordTypeLetters();

// The 696 known subrecord signatures, in list order.
[[nodiscard]] const std::vector<std::uint32_t>& KnownSubrecordSignatures();

// Each of the four bytes is "0"-"9", "A"-"Z" or "_".
[[nodiscard]] bool IsSignature(std::uint32_t value);
// The numbered subrecords of weather ("00TX".."90TX", ":0TX".."@0TX", "A0TX"..) and
// image-space records ("\0IAD".."@IAD", "AIAD"..) of Skyrim: their first byte counts the
// layer or key and may be a digit, punctuation or a zero byte, so they are read without asking.
[[nodiscard]] bool IsNumberedSubrecord(std::uint32_t signature);
// Every byte is "A"-"Z" or "_" (true for no bytes).
[[nodiscard]] bool IsUpperName(std::span<const std::uint8_t> bytes);
// 1-based position of the first piece of list (split at separator) equal to text; 0 when none.
[[nodiscard]] std::int32_t IndexInSplitText(std::string_view text, std::string_view list, std::string_view separator);
// 1-based position of the first item equal to value; 0 when none.
[[nodiscard]] std::int32_t IndexOfInt(std::span<const std::uint32_t> list, std::uint32_t value);

// A set of valid signatures with constant-time membership: the record walk asks it for
// every subrecord, far too often for a linear search of the list.
class SignatureSet {
public:
    SignatureSet();
    void Add(std::uint32_t signature);  // ignored unless IsSignature
    [[nodiscard]] bool Contains(std::uint32_t signature) const;

private:
    // Open addressing: a reader is made per plug-in host and per test input, so the set is a
    // few KiB, not a bit for every possible signature.
    static constexpr std::size_t kFirstSlots = 16;
    [[nodiscard]] std::size_t Slot(std::uint32_t signature) const;
    std::vector<std::uint32_t> slots_;
    std::size_t count_ = 0;
};
// The known subrecord signatures as a set, made once.
[[nodiscard]] const SignatureSet& KnownSignatureSet();

// Splits at separator: every separator ends a piece (which may be empty); the rest after the
// last separator is a piece only when not empty; an empty text has no pieces.
[[nodiscard]] std::vector<std::string> SplitText(std::string_view text, std::string_view separator);
