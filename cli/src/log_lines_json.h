#pragma once
// A run's lines as the JSON list its document holds: a run over 100,000 files has as many lines,
// so they are written straight as text, never as a document of their own.

#include "output.h"

#include "quillmere/log_lines.h"

#include <string>

namespace quillmere::cli {

/// Appends the lines as a JSON list to `out`, each {"type","message","kind"} and, where the line
/// has them, "src", "dest" and "error"; full pieces are handed on to `sink` as it grows.
void writeLogsJson(std::string& out, const LogLines& logs, const TextSink& sink);

} // namespace quillmere::cli
