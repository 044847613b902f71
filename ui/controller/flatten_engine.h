#pragma once
// The engine calls the home page makes (scan, flatten, undo, the history of runs), behind one
// replaceable object. The default forwards to quillmere::FlattenService; a test may wrap it to
// pause or observe a run. Called on worker threads, so implementations must be safe to call
// from any thread.

#include "quillmere/flatten_service.h"
#include "quillmere/folder_scan.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace quillmere::ui {

class FlattenEngine {
public:
    virtual ~FlattenEngine() = default;
    /// One flatten run (FlattenService::flatten); may throw FlattenError.
    virtual FlattenResult flatten(const FlattenOptions& options, const ProgressCallback& onProgress) const
    {
        return FlattenService::flatten(options, onProgress);
    }
    /// A dry run of `options` (dryRun set) for the question before the real run; kept apart from
    /// flatten() so a test that holds runs does not hold it. May throw FlattenError.
    virtual FlattenResult preview(const FlattenOptions& options) const { return FlattenService::flatten(options); }
    /// One undo run (FlattenService::undo); may throw FlattenError.
    virtual UndoResult undo(const UndoOptions& options, const ProgressCallback& onProgress) const
    {
        return FlattenService::undo(options, onProgress);
    }
    /// The sorted listing of a folder tree (quillmere::scanFolder); never throws.
    virtual FolderListing scanFolder(const std::filesystem::path& folder) const
    {
        return quillmere::scanFolder(folder);
    }
    /// How many listed files are plain files of another size now (quillmere::countResizedSince); never throws.
    virtual std::int64_t countResizedSince(const FolderListing& listing, std::span<const std::uint32_t> files) const
    {
        return quillmere::countResizedSince(listing, files);
    }
    /// The newest undo log, or nothing (FlattenService::getLatestUndoLog).
    virtual std::optional<std::filesystem::path> getLatestUndoLog() const { return FlattenService::getLatestUndoLog(); }
    /// The recorded runs, newest first (FlattenService::listRuns); never throws.
    virtual std::vector<RunSummary> listRuns() const { return FlattenService::listRuns(); }
    /// The newest run undo could act on among `runs`, a listing listRuns() gave
    /// (FlattenService::newestRunToUndo); never throws.
    virtual std::optional<RunSummary> newestRunToUndo(const std::vector<RunSummary>& runs) const
    {
        return FlattenService::newestRunToUndo(runs);
    }
    /// What a run's record still holds (FlattenService::entriesLeft); may throw FlattenError.
    virtual std::vector<EntryLeft> entriesLeft(const std::filesystem::path& logPath, std::size_t limit) const
    {
        return FlattenService::entriesLeft(logPath, limit);
    }
    /// Keeps a dead run as it is (FlattenService::keep); may throw FlattenError.
    virtual void keep(const std::filesystem::path& journalPath) const { FlattenService::keep(journalPath); }
    /// Sets a run aside (FlattenService::forget); may throw FlattenError.
    virtual void forget(const std::filesystem::path& logPath) const { FlattenService::forget(logPath); }
};

/// The run "Undo Last" acts on: the newest that undo could act on, or else the newest record when
/// the history cannot read it (with only its log path known); nothing when there is neither.
std::optional<RunSummary> undoTargetAmong(const FlattenEngine& engine, const std::vector<RunSummary>& runs);

} // namespace quillmere::ui
