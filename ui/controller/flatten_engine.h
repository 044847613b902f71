#pragma once
// The engine calls the home page makes (scan, flatten, undo, undo-log look-up), behind one
// replaceable object. The default forwards to quillmere::FlattenService; a test may wrap it to
// pause or observe a run. Called on worker threads, so implementations must be safe to call
// from any thread.

#include "quillmere/flatten_service.h"
#include "quillmere/folder_scan.h"

#include <filesystem>
#include <optional>

namespace quillmere::ui {

class FlattenEngine {
public:
    virtual ~FlattenEngine() = default;
    /// One flatten run (FlattenService::flatten); may throw FlattenError.
    virtual FlattenResult flatten(const FlattenOptions& options, const ProgressCallback& onProgress,
                                  const CancelCallback& isCancelled) const
    {
        return FlattenService::flatten(options, onProgress, isCancelled);
    }
    /// One undo run (FlattenService::undo); may throw FlattenError.
    virtual UndoResult undo(const ProgressCallback& onProgress, const std::filesystem::path& logPath) const
    {
        return FlattenService::undo(onProgress, logPath);
    }
    /// The sorted listing of a folder tree (quillmere::scanFolder); never throws.
    virtual FolderListing scanFolder(const std::filesystem::path& folder) const
    {
        return quillmere::scanFolder(folder);
    }
    /// The newest undo log, or nothing (FlattenService::getLatestUndoLog).
    virtual std::optional<std::filesystem::path> getLatestUndoLog() const { return FlattenService::getLatestUndoLog(); }
};

} // namespace quillmere::ui
