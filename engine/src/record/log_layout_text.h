#pragma once
// Where a log's entries lie, as one line of an undo's record: the log's version, the end of the
// list of entries, and each entry's start after the first as its distance from the one before
// (a few digits each). An undo run again after a kill reads it instead of checking every entry
// of a log no one has changed since.

#include "record/undo_log_reader.h"

#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

namespace quillmere::detail {

/// True for a line that writeLayoutLine wrote, whole or not.
bool isLayoutLine(std::string_view line);

/// Writes `layout` as one line ending in a line break, through `append` a part at a time, so
/// that a million entries never stand as one text; the first error `append` gives ends it.
std::error_code writeLayoutLine(const LogLayout& layout,
                                const std::function<std::error_code(std::string_view)>& append);

/// The layout of a whole line writeLayoutLine wrote (without its line break); nothing for any
/// other line, or one whose starts do not rise towards the list's end.
std::optional<LogLayout> readLayoutLine(std::string_view line);

} // namespace quillmere::detail
