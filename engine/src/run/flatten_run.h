#pragma once
// One flatten run (FlattenService::flatten).

#include "quillmere/flatten_service.h"

namespace quillmere::detail {

/// Runs one flatten as FlattenService::flatten describes.
FlattenResult runFlatten(const FlattenOptions& options, const ProgressCallback& onProgress);

} // namespace quillmere::detail
