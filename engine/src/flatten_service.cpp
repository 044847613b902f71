// The engine's front door: each call hands over to the part that does the work.

#include "quillmere/flatten_service.h"

#include "record/run_history.h"
#include "record/undo_log_folder.h"
#include "run/flatten_run.h"
#include "undo/undo_run.h"

namespace quillmere {

// Checks its paths before handing over. A destPath that is not set passes, since only a
// destination given as empty text is refused.
FlattenResult FlattenService::flatten(const FlattenOptions& options, const ProgressCallback& onProgress)
{
    // An empty path would be taken as the current folder, or on Windows as the root of a drive.
    if (options.sourcePath.empty() || (options.destPath && options.destPath->empty())) {
        // Thrown before runFlatten is entered, which is what makes "nothing was changed" true.
        // When both paths are empty, the message names the source.
        throw FlattenError("No folder was given for the " +
                           std::string(options.sourcePath.empty() ? "source" : "destination") +
                           "; nothing was changed.");
    }
    return detail::runFlatten(options, onProgress);
}

// The options go on as they came, and whatever runUndo throws reaches the caller, because nothing
// is caught here.
UndoResult FlattenService::undo(const UndoOptions& options, const ProgressCallback& onProgress)
{
    return detail::runUndo(options, onProgress);
}

std::optional<std::filesystem::path> FlattenService::getLatestUndoLog()
{
    return detail::latestUndoLog();
}

std::vector<RunSummary> FlattenService::listRuns()
{
    return detail::listRuns();
}

std::optional<RunSummary> FlattenService::newestRunToUndo()
{
    return detail::newestRunToUndo();
}

// Takes the runs from the caller, so a list already fetched with listRuns can be passed in; the
// overload above takes none.
std::optional<RunSummary> FlattenService::newestRunToUndo(const std::vector<RunSummary>& runs)
{
    return detail::newestRunToUndo(runs);
}

std::vector<RunSummary> FlattenService::newerRunsInSameFolders(const std::vector<RunSummary>& runs,
                                                               const RunSummary& run)
{
    return detail::newerRunsInSameFolders(runs, run);
}

std::vector<EntryLeft> FlattenService::entriesLeft(const std::filesystem::path& logPath, std::size_t limit)
{
    return detail::entriesLeft(logPath, limit);
}

// With no return value, a failure in here can reach the caller only as an exception.
void FlattenService::keep(const std::filesystem::path& journalPath)
{
    detail::keep(journalPath);
}

void FlattenService::forget(const std::filesystem::path& logPath)
{
    detail::forget(logPath);
}

std::filesystem::path FlattenService::undoLogDir()
{
    return detail::undoLogFolder();
}

} // namespace quillmere
