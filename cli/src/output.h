#pragma once
// What quillmere-cli prints: log lines with their colours, summary lines, the JSON documents
// and the scan listing. Pure text builders, plus the one place that decides about colour.
// The texts for people show control characters escaped (printable_text.h); JSON keeps them.

#include "quillmere/flatten_service.h"
#include "quillmere/folder_scan.h"

#include "quillmere/records.h"
#include <functional>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::cli {

/// Colour is used only on a terminal that shows it and only when NO_COLOR is unset or empty.
bool colourWanted(bool isTerminal, const char* noColorValue);
/// colourWanted for standard output and the process environment.
bool stdoutWantsColour();

/// One log line with its line break, its control characters escaped; coloured by its type
/// when `colour` is set (info plain, success green, error red, warning yellow).
std::string formatLogLine(const LogLine& entry, bool colour);

/// Takes a long output piece by piece, so that it is never held whole.
using TextSink = std::function<void(std::string_view)>;
/// Hands `chunk` to `sink` and empties it once it has grown past a few pages.
void flushWhenFull(std::string& chunk, const TextSink& sink);

/// {"processed","skipped","errors","undoLogPath","logs"} in this order, with a line break,
/// handed to `sink` in pieces of a few kilobytes.
void writeFlattenJson(const FlattenResult& result, const TextSink& sink);
/// {"restored","errors","logs"} in this order, with a line break, handed to `sink` in pieces.
void writeUndoJson(const UndoResult& result, const TextSink& sink);

/// One run of the history for people: local time, state, mode, counts, source → destination,
/// control characters escaped. No line break.
std::string historyLine(const RunSummary& run);
/// The runs as a JSON array, one object each: {"log","startedAt","state","mode","source",
/// "destination","byCategory","placed","leftToUndo","total","kept"}, with a line break.
void writeHistoryJson(const std::vector<RunSummary>& runs, const TextSink& sink);

/// A list of {"path","name","relativeDir","size","category"} in listing order, with a line break,
/// handed to `sink` in pieces of a few kilobytes.
void writeScanJson(const FolderListing& listing, const TextSink& sink);
/// One aligned line per file (size, category, relative path with its control characters
/// escaped), then a total line, handed to `sink` in pieces of a few kilobytes.
void writeScanText(const FolderListing& listing, const TextSink& sink);

/// Writes "quillmere-cli: <message>" as one line to standard error, control characters escaped.
void reportFailure(std::string_view message);

} // namespace quillmere::cli
