#pragma once
// Creating and vetting the folder that holds the undo logs, and the logs in it. Undo acts only on
// what the user alone could have written: anyone else able to plant or swap a log could make an
// undo move or delete the user's files.

#include <filesystem>
#include <system_error>

namespace quillmere::detail {

/// The folder undo logs are written to, worked out afresh from the environment.
std::filesystem::path undoLogFolder();

/// Creates the undo-log folder (owner-only) if needed and checks that it is trusted.
std::error_code prepareUndoLogFolder(const std::filesystem::path& folder);

/// True when `folder` is a folder (not a link) owned by the current user that no one else may
/// write to.
bool isTrustedUndoLogFolder(const std::filesystem::path& folder);

/// True when `log` is a plain file (not a link) owned by the current user that no one else may
/// write to.
bool isTrustedUndoLog(const std::filesystem::path& log);

} // namespace quillmere::detail
