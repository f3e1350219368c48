// Why an archive or one of its entries could not be read.
#pragma once

#include <cstdint>
#include <string>

enum class ArchiveError {
    None,
    CannotOpen,          // no such file, or it cannot be read
    NotThisFormat,       // another kind of file
    UnsupportedVersion,  // the right kind, a layout this reader does not read
    Truncated,           // a count, offset or size points past the end of the file
    Corrupt,             // values that no valid archive holds
    BadCompression,      // an entry's packed data does not inflate to its stated size
    NotFound,            // no such entry
};

struct ArchiveStatus {
    ArchiveError error = ArchiveError::None;
    std::string message;  // English, for logs and message boxes; empty when Ok
    bool Ok() const { return error == ArchiveError::None; }
};

[[nodiscard]] inline ArchiveStatus ArchiveFailure(ArchiveError error, std::string message)
{
    return {error, std::move(message)};
}
