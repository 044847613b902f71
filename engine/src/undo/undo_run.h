#pragma once
// One undo run (FlattenService::undo).

#include "quillmere/flatten_service.h"

namespace quillmere::detail {

/// Applies one run's record backwards as FlattenService::undo describes.
UndoResult runUndo(const UndoOptions& options, const ProgressCallback& onProgress);

} // namespace quillmere::detail
