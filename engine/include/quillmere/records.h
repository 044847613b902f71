#pragma once
// Plain value records exchanged between the flatten engine and its callers.

#include "quillmere/log_lines.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere {

/// What a run does with each file.
enum class FlattenMode { move, copy };

/// What a run does when a file's target path is already taken.
enum class ConflictStrategy { autoRename, skip, overwrite };

/// The value's bare name, as written to the undo log ("move" or "copy").
std::string_view modeName(FlattenMode mode);
/// The value as shown to a person, e.g. "FlattenMode.move".
std::string toString(FlattenMode mode);
/// The value as shown to a person, e.g. "ConflictStrategy.autoRename".
std::string toString(ConflictStrategy strategy);
/// The value as shown to a person, e.g. "LogType.warning".
std::string toString(LogType type);
/// The bare name of a log type ("info", "success", "error", "warning").
std::string_view logTypeName(LogType type);

/// A progress report sent by a flatten run (files) and an undo run (log entries).
class FlattenProgress {
public:
    FlattenProgress(std::int64_t current, std::int64_t total, std::string currentFile)
        : m_current(current)
        , m_total(total)
        , m_currentFile(std::move(currentFile))
    {
    }
    /// Items handled so far in this run.
    std::int64_t current() const { return m_current; }
    /// Items this run will handle.
    std::int64_t total() const { return m_total; }
    /// UTF-8 name of the item just handled; "" in the report that opens a run.
    const std::string& currentFile() const { return m_currentFile; }
    bool operator==(const FlattenProgress&) const = default;

private:
    std::int64_t m_current;
    std::int64_t m_total;
    std::string m_currentFile;
};

/// The outcome of a flatten run.
/// What a flatten run did beyond its three counts, for a summary that hides nothing (in a dry
/// run: what the run would do).
struct RunDetails {
    std::int64_t total = 0;              ///< files the run set out to handle
    std::int64_t renamed = 0;            ///< files placed under a new name, " (n)" added
    std::int64_t replaced = 0;           ///< files that replaced one at their target (sent to the trash)
    std::int64_t alreadyInPlace = 0;     ///< chosen files already in their target folder, left as they were
    std::int64_t foldersRemoved = 0;     ///< emptied subfolders the sweep removed
    std::int64_t identical = 0;          ///< files not placed as their bytes are at their target already
    bool sourceDeleted = false;          ///< the source folder went (to the trash where there is one)
    std::filesystem::path sourceInTrash; ///< where the source folder is in the trash; empty when not there
    bool cancelled = false;              ///< the run stopped before its last file
};

class FlattenResult {
public:
    FlattenResult(std::int64_t processed, std::int64_t skipped, std::int64_t errors,
                  std::optional<std::filesystem::path> undoLogPath, LogLines logs, RunDetails details = {})
        : m_processed(processed)
        , m_skipped(skipped)
        , m_errors(errors)
        , m_undoLogPath(std::move(undoLogPath))
        , m_logs(std::move(logs))
        , m_details(std::move(details))
    {
    }
    /// Files moved or copied (in a dry run: files that would be).
    std::int64_t processed() const { return m_processed; }
    /// Files left alone because their target was taken and the strategy is skip.
    std::int64_t skipped() const { return m_skipped; }
    /// Files whose handling failed; 1 for a run refused before it began.
    std::int64_t errors() const { return m_errors; }
    /// The undo log this run wrote, if any.
    const std::optional<std::filesystem::path>& undoLogPath() const { return m_undoLogPath; }
    /// Every line of the run, oldest first.
    const LogLines& logs() const { return m_logs; }
    /// What else the run did: renamed, replaced, left in place, folders removed, the source.
    const RunDetails& details() const { return m_details; }

private:
    std::int64_t m_processed;
    std::int64_t m_skipped;
    std::int64_t m_errors;
    std::optional<std::filesystem::path> m_undoLogPath;
    LogLines m_logs;
    RunDetails m_details;
};

/// The outcome of an undo run.
class UndoResult {
public:
    UndoResult(std::int64_t restored, std::int64_t errors, LogLines logs)
        : m_restored(restored)
        , m_errors(errors)
        , m_logs(std::move(logs))
    {
    }
    /// Log entries handled without error.
    std::int64_t restored() const { return m_restored; }
    /// Log entries whose handling failed.
    std::int64_t errors() const { return m_errors; }
    /// Every line of the undo run, oldest first.
    const LogLines& logs() const { return m_logs; }

private:
    std::int64_t m_restored;
    std::int64_t m_errors;
    LogLines m_logs;
};

} // namespace quillmere
