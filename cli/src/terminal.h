#pragma once
// What quillmere-cli asks of the terminal it runs in, if any.
// One implementation per system: terminal_posix.cpp, terminal_win32.cpp.

#include <cstddef>

namespace quillmere::cli {

/// True when standard output is a terminal that shows colour escape codes (on Windows a console
/// that takes them once asked to; it is put back as found when the process ends).
bool stdoutShowsColour();

/// True when standard error is a terminal, where a progress line can be redrawn in place.
bool stderrIsTerminal();

/// The width of the terminal on standard error, or 80 when it cannot be told.
std::size_t terminalWidth();

} // namespace quillmere::cli
