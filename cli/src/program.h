#pragma once
// The whole of a quillmere-cli run after the system's own start-up: parse the arguments, run one
// command, turn failures into exit statuses. main_posix.cpp and main_win32.cpp call it.

#include "arguments.h"

#include <vector>

namespace quillmere::cli {

/// Runs the command the arguments after the program name give and returns the exit status;
/// standard output and error must be prepared (prepareStandardStreams) before.
int runProgram(const std::vector<Argument>& args);

} // namespace quillmere::cli
