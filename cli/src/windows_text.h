#pragma once
// Conversions between the UTF-8 text quillmere-cli works in and the UTF-16 of the Windows API.

#include <string>
#include <string_view>

namespace quillmere::cli {

/// `text` as UTF-16; each invalid UTF-8 sequence becomes U+FFFD.
std::wstring wideFromUtf8(std::string_view text);

/// `text` as UTF-8; each unpaired surrogate becomes U+FFFD.
std::string utf8FromWide(std::wstring_view text);

/// The system's description of a Windows error code as UTF-8, without the final full stop and
/// line break, so that it reads like the POSIX strerror text.
std::string windowsErrorText(unsigned long code);

} // namespace quillmere::cli
