#pragma once
// A run's record opened for undo. A finished log's entries are not held: one pass checks every
// entry and notes where each lies in the file, and undo then reads them back one at a time, last
// first, through a small window of the file. So a log of a million entries is undone in a few
// megabytes. A journal (a run that died) is read whole.

#include "platform/file_ops.h"
#include "record/undo_log.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::detail {

/// Where the entries of a finished log lie, as a check of all of them found them, and the
/// version of the log that check read.
struct LogLayout {
    fileops::Version log;
    std::vector<std::uint64_t> starts; ///< where each entry begins in the file: 8 bytes an entry
    std::uint64_t entriesEnd = 0;      ///< where the list of entries closes
};

class UndoRecordReader {
public:
    /// Opens the finished log or journal at `path`, checking every entry. Throws FlattenError
    /// naming it when it cannot be read or does not have the expected shape. With
    /// `checkedBefore` of the very version the log is now, its entries are taken as that check
    /// found them, and only the rest of the log is read.
    explicit UndoRecordReader(std::filesystem::path path, std::optional<LogLayout> checkedBefore = std::nullopt);

    /// The run: mode, folders, source folder; its entries are read with entry().
    const UndoRecord& run() const { return m_run; }
    /// The number of entries.
    std::size_t size() const { return m_inMemory ? m_run.entries.size() : m_layout.starts.size(); }
    /// Entry `index`, in the order the run handled them. Reading last to first is cheapest.
    RecordEntry entry(std::size_t index);
    /// Entry `index` with its "src" and "dest" alone (parseLogEntryPlaces).
    RecordEntry entryPlaces(std::size_t index);
    /// The "src" and "dest" of entry `index` as views, valid until the next entry is read, where
    /// they can be had without a copy (parseLogEntryPlaceTexts); false where entryPlaces is needed.
    bool entryPlaceTexts(std::size_t index, PathView& src, PathView& dest);

    /// Where the entries lie, for a later reader of the same version of the log; nothing for a
    /// journal, a log without entries, or one whose version could not be read.
    const LogLayout* layout() const { return m_hasLayout ? &m_layout : nullptr; }
    /// True when the entries were taken as `checkedBefore` found them, not checked again.
    bool tookCheckedLayout() const { return m_tookChecked; }

private:
    /// Reads the log; with `skipEntries`, passes over the entries m_layout names. False when
    /// the log does not have them where m_layout says (nothing is kept then).
    bool scanLog(bool skipEntries);
    bool entriesLieAsLaidOut();
    /// The text of entry `index`, read into the window; valid until the next entry is read.
    std::string_view textOf(std::size_t index);
    /// Where entry `index` ends: where the next begins, or the list's end for the last; only
    /// separators lie between that and the entry's closing brace.
    std::uint64_t limitOf(std::size_t index) const;

    std::filesystem::path m_path;
    UndoRecord m_run;
    bool m_inMemory = false; ///< a journal, whose entries are held
    LogLayout m_layout;      ///< where each entry begins, and where their list ends
    bool m_hasLayout = false;
    bool m_tookChecked = false;
    std::string m_window; ///< a stretch of the file, for reading entries near one another
    std::uint64_t m_windowStart = 0;
};

} // namespace quillmere::detail
