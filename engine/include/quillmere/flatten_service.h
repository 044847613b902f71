#pragma once
// The flatten engine: one flatten run, the undo-log lookup and one undo run.
// Synchronous and stateless between calls; callers that must stay responsive run it on a worker
// thread. Failures of single files are reported in the result, never thrown.

#include "quillmere/records.h"
#include "quillmere/stop_request.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmere {

/// Thrown when an operation fails as a whole: a destination folder that cannot be created,
/// or an undo log that cannot be read or does not have the expected shape.
class FlattenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Everything that shapes one flatten run.
struct FlattenOptions {
    std::filesystem::path sourcePath;              ///< the folder to flatten, as the user chose it
    std::optional<std::filesystem::path> destPath; ///< absent: the source folder itself
    FlattenMode mode = FlattenMode::move;
    ConflictStrategy conflictStrategy = ConflictStrategy::autoRename;
    bool organizeByCategory = false; ///< into category subfolders of the destination
    bool dryRun = false;             ///< report only, touch nothing
    bool deleteSource = false;       ///< delete the source folder afterwards
    /// A file whose target name is taken by a file of the same bytes is not placed again: a move
    /// sends it to the trash (undo brings it back), a copy leaves it out.
    bool skipIdentical = false;
    /// The target name is the file's path below the source with " - " between its parts.
    bool keepFolderNames = false;
    /// Only files found below the source and named here (native path text) are handled.
    std::vector<std::filesystem::path::string_type> selectedPaths;
    bool allFiles = false; ///< handle every file found, ignoring selectedPaths
    /// When set, asked before each file. A stop ends the run as a finished one ends: what was done
    /// so far is swept, kept and written to the undo log; a stop "now" abandons the file under way.
    const StopRequest* stop = nullptr;
};

/// Everything that shapes one undo run.
struct UndoOptions {
    std::filesystem::path logPath; ///< the run's undo log (or a dead run's journal)
    /// When set, asked before each entry. A stop keeps the entries not reached in the log, for
    /// the next undo.
    const StopRequest* stop = nullptr;
};

/// One run as a history of runs shows it.
struct RunSummary {
    enum class State {
        finished,     ///< its log holds every file it placed
        interrupted,  ///< it died: its journal holds what it did
        partlyUndone, ///< an undo failed on some entries: only those are left
        running,      ///< it is going now
    };
    std::filesystem::path logPath; ///< its log, or its journal while it has none
    std::int64_t startedAt = 0;    ///< milliseconds since the epoch, the number in its log's name
    FlattenMode mode = FlattenMode::move;
    std::filesystem::path source;
    std::filesystem::path destination;
    bool byCategory = false;
    std::int64_t placed = 0;     ///< files it placed (0 while it is running)
    std::int64_t leftToUndo = 0; ///< entries its record still holds
    std::int64_t total = 0;      ///< files a run that died set out to handle; 0 when unknown
    bool kept = false;           ///< a run that died whose changes the user chose to keep
    State state = State::finished;
};

/// One entry a run's record still holds, as undo would find it now.
struct EntryLeft {
    std::filesystem::path src;  ///< where the file came from
    std::filesystem::path dest; ///< where the run put it
    std::string blocker;        ///< why undo could not put it back now; empty when it could
};

using ProgressCallback = std::function<void(const FlattenProgress&)>;

class FlattenService {
public:
    /// Runs one flatten; reports progress before the first file and after each one. Throws
    /// FlattenError, changing nothing, when the source or the destination is an empty path, when no
    /// undo record can be kept, or when the destination cannot be created.
    static FlattenResult flatten(const FlattenOptions& options, const ProgressCallback& onProgress = {});

    /// The newest undo log by the number in its name, or nothing; never throws.
    static std::optional<std::filesystem::path> getLatestUndoLog();

    /// The runs recorded in the undo-log folder, newest first by the number in their names. Reads
    /// only the head and the end of each log (a whole log only when it is of an older version, a
    /// journal only for a run that died); a record that cannot be read is left out. Never throws.
    static std::vector<RunSummary> listRuns();

    /// The newest run that undo could still act on, passing over runs that are going and runs
    /// whose every file is gone or changed since (which an undo could only report as errors);
    /// nothing when there is none. Never throws.
    static std::optional<RunSummary> newestRunToUndo();
    /// The same among `runs`, a listing listRuns() gave, without listing the records again.
    static std::optional<RunSummary> newestRunToUndo(const std::vector<RunSummary>& runs);

    /// The runs of `runs` newer than `run` that placed files in or took them from a folder `run`
    /// used (the same folder, one inside the other): undoing `run` first cannot give back the
    /// tree as it was before it. Newest first; pure.
    static std::vector<RunSummary> newerRunsInSameFolders(const std::vector<RunSummary>& runs, const RunSummary& run);

    /// The entries the record at `logPath` still holds, last handled first, at most `limit`,
    /// each with what would keep undo from putting it back now. Touches nothing. Throws
    /// FlattenError when the record cannot be read.
    static std::vector<EntryLeft> entriesLeft(const std::filesystem::path& logPath, std::size_t limit);

    /// Marks the record of a run that died as kept as it is: it stays in the history, but the
    /// run no longer counts as one to pick up after a crash. Throws FlattenError, changing
    /// nothing, for a record that is not a dead run's journal in the undo-log folder.
    static void keep(const std::filesystem::path& journalPath);

    /// Sets a run aside: its log (or a dead run's journal) goes to the trash, where it can be
    /// recovered; its files stay where they are. Throws FlattenError, changing nothing, for a run
    /// that is going or a record that is not the user's own in the undo-log folder.
    static void forget(const std::filesystem::path& logPath);

    /// Applies the undo log of `options` backwards and deletes it; reports progress before the
    /// first entry and after each one. Throws FlattenError when the log cannot be read or does not
    /// have the expected shape (nothing touched, log kept).
    static UndoResult undo(const UndoOptions& options, const ProgressCallback& onProgress = {});

    /// The folder undo logs are written to, worked out afresh from the environment.
    static std::filesystem::path undoLogDir();
};

} // namespace quillmere
