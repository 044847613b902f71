#pragma once
// The process environment as paths, read losslessly on every system.

#include <filesystem>
#include <optional>

namespace quillmere::detail {

/// The value of the environment variable `name` as a path (a set but empty variable gives an empty
/// path), or nothing when it is not set. On Windows read as wide text: the narrow form keeps only
/// what the ANSI code page can spell.
std::optional<std::filesystem::path> environmentPath(const char* name);

} // namespace quillmere::detail
