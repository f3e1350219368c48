// Every outside address the programs open. The example.org pages are placeholders until the
// project has pages of its own; nothing is ever fetched from them.
#pragma once

#include <string_view>

// The code-page identifiers listed by the settings window's label.
inline constexpr std::string_view kCodePageDocumentationAddress =
    "https://learn.microsoft.com/en-us/windows/win32/intl/code-page-identifiers";
// The publication thread: the sponsors window's button 10, the update notice, Kestrin's link.
inline constexpr std::string_view kForumAddress = "https://example.org/orvane/forum";
// The download page: the sponsors window's button 11, the update notice's address.
inline constexpr std::string_view kDownloadAddress = "https://example.org/orvane/download";
// The donation page: the sponsors window's command 12.
inline constexpr std::string_view kDonationAddress = "https://example.org/orvane/donate";
