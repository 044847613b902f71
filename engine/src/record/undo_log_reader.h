#pragma once
// A run's record opened for undo. A finished log's entries are not held: one pass checks every
// entry and notes where each lies in the file, and undo then reads them back one at a time, last
// first, through a small window of the file. So a log of a million entries is undone in a few
// megabytes. A journal (a run that died) is read whole.

#include "record/undo_log.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::detail {

class UndoRecordReader {
public:
    /// Opens the finished log or journal at `path`, checking every entry. Throws FlattenError
    /// naming it when it cannot be read or does not have the expected shape.
    explicit UndoRecordReader(std::filesystem::path path);

    /// The run: mode, folders, source folder; its entries are read with entry().
    const UndoRecord& run() const { return m_run; }
    /// The number of entries.
    std::size_t size() const { return m_inMemory ? m_run.entries.size() : m_starts.size(); }
    /// Entry `index`, in the order the run handled them. Reading last to first is cheapest.
    RecordEntry entry(std::size_t index);
    /// Entry `index` with its "src" and "dest" alone (parseLogEntryPlaces).
    RecordEntry entryPlaces(std::size_t index);
    /// The "src" and "dest" of entry `index` as views, valid until the next entry is read, where
    /// they can be had without a copy (parseLogEntryPlaceTexts); false where entryPlaces is needed.
    bool entryPlaceTexts(std::size_t index, PathView& src, PathView& dest);

private:
    void scanLog();
    /// The text of entry `index`, read into the window; valid until the next entry is read.
    std::string_view textOf(std::size_t index);
    /// Where entry `index` ends: where the next begins, or the list's end for the last; only
    /// separators lie between that and the entry's closing brace.
    std::uint64_t limitOf(std::size_t index) const;

    std::filesystem::path m_path;
    UndoRecord m_run;
    bool m_inMemory = false;             ///< a journal, whose entries are held
    std::vector<std::uint64_t> m_starts; ///< where each entry begins in the file: 8 bytes an entry
    std::uint64_t m_entriesEnd = 0;      ///< where the list of entries closes
    std::string m_window;                ///< a stretch of the file, for reading entries near one another
    std::uint64_t m_windowStart = 0;
};

} // namespace quillmere::detail
