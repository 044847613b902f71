#pragma once
// Everything quillmere-cli prints goes through here, so that a failed write to standard output
// (a full disk, a reader that went away) is noticed and reported instead of lost, and so that
// UTF-8 text reaches a Windows console as the characters it spells.
// One implementation per system: standard_output_posix.cpp, standard_output_win32.cpp.

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::cli {

/// Readies standard output and error for the run; called once at start. A reader that went
/// away must not kill a run half-way through its files (POSIX: SIGPIPE is ignored and the next
/// write fails instead); on Windows the bytes go out as written, without "\r\n" for "\n".
void prepareStandardStreams();

/// Writes all of the UTF-8 `text` to standard output, unbuffered. After a failed write the rest
/// of the output is dropped.
void writeStandardOutput(std::string_view text);

/// Writes all of the UTF-8 `text` to standard error, unbuffered; failures are not reported.
void writeStandardError(std::string_view text);

/// The reason the first write to standard output failed ("No space left on device"), or nothing.
std::optional<std::string> standardOutputFailure();

} // namespace quillmere::cli
