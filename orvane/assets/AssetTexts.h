// Why an asset action failed, in the UI language: the reasons and headings of the messages
// that the resource actions, the converters, the outside tools and the music show.
#pragma once
#ifdef _WIN32
#include <initializer_list>
#include <string>
#include <string_view>

enum class AssetText {
    Failed,                  // the heading before the file: "Failed: "
    ToolNoAnswer,            // %1 seconds
    ToolExitCode,            // %1 the exit code
    NoTextureConverter,      // %1 our converter's file name
    NoConversionFolder,      // %1 the work folder
    ConverterWroteNothing,
    EncoderWroteNothing,
    EncoderWroteNoRiff,
    NotFoundAnywhere,
    NotFound,
    NoLooseFile,
    ArchiveLacksFile,        // %1 the archive
    DamagedIn,               // %1 the archive
    CannotRead,              // %1 the file
    CannotWrite,             // %1 the file
    FileEmptyOrUnreadable,
    TextureUnreadable,
    ArchiveEntryEmpty,
    NameLeavesFolder,
    NameLeavesExportFolder,
    TextureExtractionOff,
    MeshExtractionOff,
    ArchiveFileNotFound,
    TexturesNotAllWritten,   // %1 the mesh, %2 written, %3 of all
    FileNotWritten,
    TemporaryWavNotWritten,
    NoTemporaryFile,         // %1 the work folder
    NotPcm16ForMp3,          // the reason follows
    // Why music cannot be played or converted (MusicError).
    MusicUnreadable,
    MusicNotSound,
    MusicWmaNotRead,
    MusicNotVorbis,
    MusicDamaged,
    MusicTooLong,
    MusicMixedFormats,
    MusicNoCodec,
    MusicNoEncoder,
    MusicDeviceRefuses,
};

// The text in the UI language with %1, %2 ... replaced by the arguments in order.
[[nodiscard]] std::wstring AssetUiText(AssetText text, std::initializer_list<std::wstring_view> arguments = {});
#endif
