#pragma once
// Where a destination folder lies relative to the source folder, judged by the folders the paths
// really reach (links followed, device and inode compared), not by their text: a link or a bind
// mount can make two different texts name one folder.

#include <filesystem>

namespace quillmere::detail {

enum class FolderPlace {
    elsewhere,    ///< neither the source folder nor below it
    sameFolder,   ///< the source folder itself, by whatever path
    insideSource, ///< below the source folder, by whatever path
};

/// Where `folder` (canonical, need not exist) lies relative to `root` (canonical).
FolderPlace placeOf(const std::filesystem::path& folder, const std::filesystem::path& root);

} // namespace quillmere::detail
