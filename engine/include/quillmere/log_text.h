#pragma once
// The words of a run's log. The engine reports what happened as facts (a kind, the places it is
// about, an error); every sentence of the log and of the run's summary is made from them here,
// and nowhere else.

#include "quillmere/records.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace quillmere {

/// What one line reports: its kind and the facts its words are made from.
struct LineFacts {
    LineFacts(LogKind what, std::filesystem::path from = {}, std::filesystem::path to = {}, std::string why = {},
              std::int64_t howMany = 0)
        : kind(what)
        , source(std::move(from))
        , target(std::move(to))
        , error(std::move(why))
        , count(howMany)
    {
    }
    LogKind kind;
    std::filesystem::path source; ///< the file or folder the line is about; see LogKind for each kind
    std::filesystem::path target; ///< where it went, would go or was meant to go
    std::string error;            ///< why it failed or was refused; empty when it did not
    std::int64_t count = 0;       ///< how many, for a line that counts folders
};

/// What every line of one run shares: what it does with files, and the folders it works between
/// as the user gave them (a dry run's lines show paths below them).
struct RunContext {
    FlattenMode mode = FlattenMode::move;
    std::filesystem::path root;
    std::filesystem::path dest;
};

/// Why a run is refused when its destination lies inside its source (a refused line's error).
std::string_view destinationInsideSourceReason();
/// Why a run is refused when another run is working in one of its folders.
std::string_view anotherRunReason();

/// The type, and so the colour, that lines of `kind` have.
LogType lineType(LogKind kind);

/// The line's words, exactly as the log shows them.
std::string lineText(const LineFacts& facts, const RunContext& run);

/// Adds the line `facts` describes to `lines`, with its words, type, places and error.
void addLine(LogLines& lines, const LineFacts& facts, const RunContext& run);

/// The same for a line that counts nothing, from places the caller holds as native path texts,
/// without copying them or making path objects of them: a run has such a line for every file.
void addLine(LogLines& lines, LogKind kind, std::basic_string_view<std::filesystem::path::value_type> source,
             std::basic_string_view<std::filesystem::path::value_type> target, const std::string& error,
             const RunContext& run);

/// The one-line summary of a flatten run, e.g. "5 file(s) processed, 2 skipped, 0 error(s)".
std::string flattenSummary(const FlattenResult& result, bool dryRun);

/// The one-line summary of an undo run, e.g. "7 file(s) restored, 2 error(s)".
std::string undoSummary(const UndoResult& result);

} // namespace quillmere
