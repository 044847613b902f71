#pragma once
// Writing JSON text without building a document first: large outputs (an undo log or a run's
// lines for 100,000 files) stay one string instead of a tree of small allocations.

#include <string>
#include <string_view>

namespace quillmere {

/// Appends `text` (UTF-8) as a quoted JSON string: quote, backslash and control characters are
/// escaped the way compact JSON encoders write them; invalid UTF-8 becomes U+FFFD. True when the
/// text went in as it is: printable ASCII without quote or backslash (so valid UTF-8 too).
bool appendJsonString(std::string& out, std::string_view text);

/// True when `text` goes into a JSON string as it is, as appendJsonString would put it: printable
/// ASCII without quote or backslash.
bool isPlainJsonText(std::string_view text);

} // namespace quillmere
