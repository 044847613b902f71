#pragma once
// The folders below a source that a run and the file list leave alone: the undo-log folder and
// every trash folder. Moving their content out would part trash items from their records and
// take the run's own undo record away from it.

#include "platform/file_ops.h"

#include <filesystem>
#include <optional>

namespace quillmere::detail {

/// Recognises record folders as a walk meets them; set up once per walk.
class RecordFolders {
public:
    /// Looks up the undo-log folder and the home trash as they are now.
    RecordFolders();

    /// True when the folder met by a walk holds records: the walk must not go into it. Looks at the
    /// name first, so an ordinary folder costs no call to the system.
    bool holdsRecords(const fileops::WalkEntry& folder) const;

private:
    std::optional<fileops::Identity> m_undoLogs;
    std::optional<fileops::Identity> m_homeTrash;
    std::filesystem::path m_undoLogsName;
};

} // namespace quillmere::detail
