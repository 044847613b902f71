#pragma once
// The user's trash, in the layout the desktop's own trash reads, so it can list and restore what
// the engine put there. On POSIX the freedesktop.org trash: the home trash ($XDG_DATA_HOME/Trash)
// for items on the home's file system, $topdir/.Trash/$uid or $topdir/.Trash-$uid on other mounts,
// each with files/ and info/NAME.trashinfo records. On Windows the Recycle Bin of the item's
// volume: $Recycle.Bin\<user's SID>\$R… beside its record $I….

#include <filesystem>
#include <system_error>

#include "platform/file_ops.h"

#include <optional>

namespace quillmere::fileops {

/// The user's own trash folder, whether it exists yet or not (the home trash on POSIX); nothing
/// where the trash is per volume only (Windows) or no home is known.
std::optional<std::filesystem::path> homeTrashFolder();

/// Moves a file or a folder with all it holds into the trash of its volume and returns where it
/// went in `trashed`. Fails, moving nothing, when no trash can be used on that volume.
std::error_code moveToTrash(const std::filesystem::path& path, std::filesystem::path& trashed);

/// The item of the trash that `original` goes to whose record names `original` and that is the
/// file `identity`; nothing when there is none (or the system keeps no such records to search).
std::optional<std::filesystem::path> findInTrash(const std::filesystem::path& original, const Identity& identity);

/// Puts an item back from the trash at `original`, never replacing anything there, and removes
/// its record. Only an item of a trash that still has its record, whose record says it came from
/// `original`, and that is the `expected` item when that is given, is taken; any other fails with
/// EngineErrc::notInTrash and stays where it is.
std::error_code restoreFromTrash(const std::filesystem::path& trashed, const std::filesystem::path& original,
                                 const std::optional<Identity>& expected = std::nullopt);

} // namespace quillmere::fileops
