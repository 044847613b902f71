#pragma once
// Creating and vetting the folder that holds the undo logs.

#include <filesystem>
#include <system_error>

namespace quillmere::detail {

/// Creates the undo-log folder (owner-only) if needed and checks that it is a real folder owned
/// by the current user, so no one else can plant or swap the logs inside it.
std::error_code prepareUndoLogFolder(const std::filesystem::path& folder);

/// True when `folder` is a folder (not a link) owned by the current user.
bool isTrustedUndoLogFolder(const std::filesystem::path& folder);

} // namespace quillmere::detail
