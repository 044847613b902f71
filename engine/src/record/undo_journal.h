#pragma once
// The record a real run keeps while it goes: created before the first file is touched, each file's
// entry written before the file is, flushed to disk at least once a second, and turned into the
// finished undo log at the end. A run that dies leaves it behind, and undo reads it (undo_log.h).

#include "record/undo_log.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace quillmere::detail {

class UndoJournal {
public:
    /// Vets (and if needed creates) the undo-log folder and starts a run's journal in it, held
    /// locked while the run goes. Nothing is touched by the run when this fails.
    static std::error_code start(FlattenMode mode, const std::filesystem::path& root, const std::filesystem::path& dest,
                                 std::unique_ptr<UndoJournal>& journal, bool byCategory = false);
    ~UndoJournal();
    UndoJournal(const UndoJournal&) = delete;
    UndoJournal& operator=(const UndoJournal&) = delete;

    /// Appends lines made by the encodeJournal* functions, flushing the journal to the disk when
    /// a second has passed since the last flush.
    std::error_code append(const std::string& lines);

    /// Flushes the journal to the disk if a second has passed since the last flush; for steps
    /// that take long without appending (a large copy, the sweep).
    void syncIfDue();
    /// Flushes whatever is not on the disk yet, before a long step that appends nothing.
    void sync();

    /// Keeps lines to go out with the next append (or at the end): for a file's outcome, which
    /// undo can also tell from the disk, so a run makes one write per file.
    void appendWithNext(const std::string& lines) { m_pending += lines; }

    /// Ends the run: with `prepareLog` (a run that leaves something to undo), which writes the
    /// finished log complete to disk under its unfinished name, and `commitLog`, which gives it
    /// its name at logPath(): the journal is marked finished between the two and removed after;
    /// without, the journal is removed. `finishedAt` receives the log, or the journal itself when
    /// the log could not be completed (undo reads either).
    std::error_code finish(const std::function<std::error_code()>& prepareLog,
                           const std::function<std::error_code()>& commitLog,
                           std::optional<std::filesystem::path>& finishedAt);

    /// The journal's path.
    const std::filesystem::path& path() const { return m_path; }
    /// Where the run's finished log goes.
    const std::filesystem::path& logPath() const { return m_logPath; }

private:
    UndoJournal() = default;

    struct Handle;
    std::unique_ptr<Handle> m_handle;
    std::filesystem::path m_path;
    std::filesystem::path m_logPath;
    std::string m_pending;
    bool m_unsynced = false;
    unsigned m_callsSinceClock = 0;
    std::chrono::steady_clock::time_point m_lastSync;
};

/// True while the run that writes the journal at `path` is still going (it holds the lock).
bool journalInUse(const std::filesystem::path& path);

/// What a journal met in the undo-log folder stands for.
enum class JournalState {
    running, ///< its run is still going
    settled, ///< its run finished (its log is in place, or was undone) or never touched a file:
             ///< the journal is gone now, or its log was put in place
    record,  ///< the record of a run that died: undo reads it
};

/// Looks at a journal that is not in use and settles what a crash left half done: a journal whose
/// log exists, or that was marked finished, goes (putting a prepared log in place first), and so
/// does one without a whole head line, whose run never touched a file.
JournalState settleJournal(const std::filesystem::path& path);

/// True when a run other than the one writing the journal `own` is going in a folder that is,
/// holds or lies inside `root` or `dest` (as a source or a destination); only the user's own
/// journals in the undo-log folder count.
bool anotherRunOverlaps(const std::filesystem::path& root, const std::filesystem::path& dest,
                        const std::filesystem::path& own = {});

/// The finished log that the journal at `path` becomes.
std::filesystem::path finishedLogOf(const std::filesystem::path& journal);

/// Removes the temporary copies that runs which died left behind, as their journals name them,
/// and the finished logs they had begun.
void removeLeftoverCopies(const std::filesystem::path& logFolder);

} // namespace quillmere::detail
