// A flat open-addressing index of archive texts (entry names, folder paths) by their
// lower-case form: the numbers the reader gives them, found without building a string.
#pragma once

#include "ArchiveText.h"

#include <cstdint>
#include <string_view>
#include <vector>

class NameIndex {
public:
    // Empty, with room for count texts.
    void Reset(std::size_t count)
    {
        std::size_t slots = 16;
        while (slots < count * 2)
            slots *= 2;
        slots_.assign(slots, {});
    }
    void Clear() { slots_.clear(); }

    // Adds number (not 0) under text; textOf(n) gives the text of a number added before. A
    // text already there (case ignored) keeps its number, or takes this one with replace.
    template <typename TextOf>
    void Add(std::uint32_t number, std::string_view text, bool replace, TextOf textOf)
    {
        const std::uint64_t hash = LowerArchiveTextHash(text);
        const auto tag = std::uint32_t(hash >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.number == 0) {
                slot = {tag, number};
                return;
            }
            if (slot.tag == tag && LowerArchiveTextEquals(textOf(slot.number), LowerArchiveText(text))) {
                if (replace)
                    slot.number = number;
                return;
            }
        }
    }

    // The number of the text whose lower-case form is lower; 0 when none.
    template <typename TextOf>
    std::uint32_t Find(std::string_view lower, TextOf textOf) const
    {
        if (slots_.empty())
            return 0;
        const std::uint64_t hash = LowerArchiveTextHash(lower);
        const auto tag = std::uint32_t(hash >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask; slots_[at].number != 0; at = (at + 1) & mask)
            if (slots_[at].tag == tag && LowerArchiveTextEquals(textOf(slots_[at].number), lower))
                return slots_[at].number;
        return 0;
    }

private:
    // The high half of the text's hash and its number; 0 for a free slot.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t number = 0;
    };
    std::vector<Slot> slots_;
};
