#pragma once
// Everything quillmere-cli prints to standard output goes through here, so that a failed write
// (a full disk, a reader that went away) is noticed and reported instead of lost.

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::cli {

/// Ignores SIGPIPE for the whole process: a reader that went away must not kill a run half-way
/// through its files; the next write fails with EPIPE instead. Called once at start.
void ignoreBrokenPipes();

/// Writes all of `text` to standard output, unbuffered. After a failed write the rest of the
/// output is dropped.
void writeStandardOutput(std::string_view text);

/// The reason the first write failed ("No space left on device"), or nothing.
std::optional<std::string> standardOutputFailure();

} // namespace quillmere::cli
