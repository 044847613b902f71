#pragma once
// Folders a run must never work in: the machine's own folders, the user's home folder and what
// holds it, and the places where Quillmere and the desktop keep their records (the undo logs and
// the trash). Every front end asks here before it lists or runs, so all refuse the same folders
// with the same words.

#include <filesystem>
#include <optional>
#include <string>

namespace quillmere {

/// The part a folder would play in a run.
enum class FolderRole { source, destination };

/// The line that refuses `folder` as a run's `role`, or nothing when a run may use it. The folder
/// is judged as spelled (made absolute and normal) and with its links resolved; a refused folder
/// is the root of the file system, a folder of the operating system, the home folder or one that
/// holds it, or a folder inside the undo-log folder or a trash. Folders below /tmp, /media and the
/// home folder, and the top folder of a second drive, are allowed. Never throws.
std::optional<std::string> folderRefusal(const std::filesystem::path& folder, FolderRole role);

/// True when `name` is the name of a trash folder wherever it lies: ".Trash", ".Trash-UID" or
/// "$Recycle.Bin" (any letter case on Windows). A folder named "Trash" counts only where it has
/// the layout of one (see isTrashFolder).
bool isTrashFolderName(const std::filesystem::path& name);

/// True when the folder at `folder` is a trash folder: named as one, or named "Trash" and holding
/// the "files" and "info" folders of the freedesktop.org layout.
bool isTrashFolder(const std::filesystem::path& folder);

} // namespace quillmere
