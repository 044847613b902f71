#pragma once
// The finished undo log of a run, written while the run goes: its entries pass through a small
// buffer into a file beside the log, so a run of a million files never holds them all, and the
// file takes the log's name only once it is complete on disk.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace quillmere::detail {

class UndoLogWriter {
public:
    /// Starts the log at `logPath` with `head` (encodeUndoLogHead); nothing is on disk yet.
    UndoLogWriter(std::filesystem::path logPath, std::string head);
    /// Removes the unfinished file unless prepare() succeeded.
    ~UndoLogWriter();
    UndoLogWriter(const UndoLogWriter&) = delete;
    UndoLogWriter& operator=(const UndoLogWriter&) = delete;

    /// Adds one entry (appendLogEntry's text). A failure to write is kept for complete().
    void add(std::string_view entry);
    /// True while no entry was added.
    bool empty() const { return m_entries == 0; }
    /// The number of entries added.
    std::size_t count() const { return m_entries; }
    /// Ends the log with `tail` (encodeUndoLogTail) and flushes it to disk under its unfinished
    /// name; commit() then gives it its name.
    std::error_code prepare(std::string_view tail);
    /// Gives the prepared log its name.
    std::error_code commit();

    /// Where the log of `logPath` is written until it is complete.
    static std::filesystem::path unfinishedPathOf(const std::filesystem::path& logPath);
    /// True for the name of a log that is not complete yet (or whose run died).
    static bool isUnfinishedLog(const std::filesystem::path& path);

private:
    std::error_code spill();

    std::filesystem::path m_logPath;
    std::string m_buffer;
    std::size_t m_entries = 0;
    bool m_fileMade = false;
    bool m_prepared = false;
    std::error_code m_error;
    struct File;
    std::unique_ptr<File> m_file;
};

} // namespace quillmere::detail
