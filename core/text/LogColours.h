// Colours of the scan log and status texts (COLORREF order: red in the low byte), shared by
// the readers that write log lines and the windows that show them.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kLogBlack = 0x000000;
inline constexpr std::uint32_t kLogRed = 0x0000FF;  // written struck out
inline constexpr std::uint32_t kLogGreen = 0x008000;
inline constexpr std::uint32_t kLogOrange = 0x0080FF;
inline constexpr std::uint32_t kLogPurple = 0x800080;
inline constexpr std::uint32_t kLogBlueViolet = 0xFF0090;
inline constexpr std::uint32_t kLogArchiveName = 0x80E000;
