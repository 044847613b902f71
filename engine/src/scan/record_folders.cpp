/*
 * Lets a folder walk recognise the undo-log folder and trash folders, first by name and then,
 * where a name could also be an ordinary folder's, by identity.
 */
#include "scan/record_folders.h"

#include "quillmere/flatten_service.h"
#include "quillmere/folder_safety.h"

#include "platform/trash.h"

#include <string>

namespace fs = std::filesystem;

namespace quillmere::detail {

RecordFolders::RecordFolders()
{
    const fs::path undoLogs = FlattenService::undoLogDir();
    m_undoLogs = fileops::identityOf(undoLogs);
    m_undoLogsName = undoLogs.filename();
    if (const auto trash = fileops::homeTrashFolder()) {
        m_homeTrash = fileops::identityOf(*trash);
    }
}

bool RecordFolders::holdsRecords(const fileops::WalkEntry& folder) const
{
    const fs::path name(folder.path.substr(folder.nameOffset));
    if (isTrashFolderName(name)) {
        return true;
    }
    const bool maybeUndoLogs = m_undoLogs && name == m_undoLogsName;
    const bool maybeTrash = name == fs::path("Trash");
    if (!maybeUndoLogs && !maybeTrash) {
        return false;
    }
    const auto identity = fileops::identityOf(folder);
    // Two empty optionals compare equal, so without the check on identity first, a folder named
    // Trash whose identity can't be read would match a home trash that was not found.
    if (identity && ((maybeUndoLogs && identity == m_undoLogs) || (maybeTrash && identity == m_homeTrash))) {
        return true;
    }
    return maybeTrash && isTrashFolder(fs::path(folder.path));
}

} // namespace quillmere::detail
