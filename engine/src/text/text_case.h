#pragma once
// Full (not only A-Z) lower-casing of UTF-8 text, shared by the category lookup and the file list.

#include <string>
#include <string_view>

namespace quillmere::detail {

/// Lower-cases every character of UTF-8 text; bytes that are not valid UTF-8 pass unchanged.
std::string lowerUtf8(std::string_view text);

/// Replaces every byte that does not start a valid UTF-8 sequence by U+FFFD.
std::string replaceInvalidUtf8(std::string_view bytes);

/// True when the bytes are valid UTF-8.
bool isValidUtf8(std::string_view bytes);

/// Lower-cases wide text (Windows native names).
std::wstring lowerWide(std::wstring_view text);

} // namespace quillmere::detail
