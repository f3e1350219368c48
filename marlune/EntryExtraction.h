// The bytes Marlune writes for an archive entry, and where it may write them.
#pragma once

#include "core/text/WideText.h"
#include "gamedata/archive/BsaReader.h"

#include <optional>
#include <string_view>

// The entry's file contents as the reader extracts them (embedded name removed, packed
// data inflated by the archive's default and the entry's toggle bit), except that a NIF,
// DDS or PNG entry marked packed whose data already starts with its file signature is
// taken as stored: archives exist whose entries disagree with their flags. A failure
// names the entry and the reason and carries no bytes.
[[nodiscard]] EntryBytes ExtractBsaEntryBytes(BsaReader& reader, std::int32_t fileNumber);

