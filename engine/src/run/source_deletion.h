#pragma once
// Deleting the source folder after a run into another folder. The folder goes to the trash; only
// where no trash can be used is it deleted for good, and then only when every file still in it
// has an identical copy that the run placed. Either way it is kept when anything appeared in it
// while the run was going, or when part of it cannot be read.

#include "quillmere/records.h"

#include "platform/file_ops.h"

#include <optional>

#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace quillmere::detail {

/// What the run knows of the source folder when it comes to deleting it.
struct SourceFolderRecord {
    /// Every entry found below the source folder before the first file was handled.
    std::unordered_set<std::filesystem::path::string_type> listed;
    /// Files still in the source folder that have a copy of the run at the destination: copies,
    /// and duplicates skipped because the same name was taken there; each with that copy's path.
    std::unordered_map<std::filesystem::path::string_type, std::filesystem::path::string_type> copies;
};

/// What became of the source folder.
struct SourceDeletion {
    std::optional<std::string> keptBecause;    ///< why the folder was kept; nothing when it went
    std::filesystem::path trashed;             ///< where it went in the trash; empty when it did not
    std::optional<fileops::Identity> identity; ///< which folder went there
};

/// Deletes the source folder `root` as described above.
SourceDeletion deleteSourceFolder(const std::filesystem::path& root, const SourceFolderRecord& record);

} // namespace quillmere::detail
