#pragma once
// Undoing one entry of a run: its own file goes back to "src" (or its copy goes), then the file it
// replaced comes back from the trash. Only the run's own files are touched: where the run recorded
// which file it placed, any other file at "dest" is left alone; and an entry that an earlier,
// killed undo already took back counts as restored instead of failing for good.

#include "platform/file_ops.h"
#include "record/undo_log.h"
#include "undo/undo_folders.h"
#include "undo/undo_progress.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quillmere::detail {

/// What became of one entry.
struct EntryOutcome {
    enum class Kind {
        restored,  ///< its file is back (and the file it replaced, if any)
        failed,    ///< nothing more could be done; `reason` says why
        untouched, ///< a run that died never touched its file: nothing to undo
    };
    Kind kind = Kind::restored;
    std::string reason;
};

/// The folders of the last entry undone, held open: an entry's file goes back between them
/// naming entries, not whole paths.
struct EntryFolders {
    fileops::RecentFolder placed;   ///< where the run put the files
    fileops::RecentFolder original; ///< where they go back to
};

/// What undoing one entry needs besides the entry.
struct EntryUndo {
    const UndoRecord& record;
    FolderMaker& folders;
    UndoProgress& progress;
    std::size_t index; ///< the entry's place in the record
    EntryFolders& open;
};

/// What would keep undo from acting on the entry now, in the words undo would use; nothing when
/// it could. Touches nothing.
std::optional<std::string> undoBlocker(const RecordEntry& entry, const UndoRecord& record);

/// True when undo could still act on the entry: its file stands where the run put it and is the
/// run's own (for a copy, unchanged), or the file it replaced waits in the trash. Touches nothing.
bool entryCanBeUndone(const RecordEntry& entry, const UndoRecord& record);

/// Undoes one entry, as the header says.
EntryOutcome undoEntry(const RecordEntry& entry, const EntryUndo& context);

} // namespace quillmere::detail
