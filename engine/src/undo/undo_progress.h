#pragma once
// The record an undo keeps beside the log it applies, "<log>.undoing": which entries it has begun
// and which it has restored, and the temporary copies it writes when it copies a file back across
// file systems. An undo that is killed and run again reads it, so entries already back count as
// restored instead of failing for good (those it restored without another look at the disk), and
// no temporary copy is left behind. It also says where the log's entries lie, as the undo's check
// of them found them, so an undo run again need not check them all again.

#include "record/undo_log_reader.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace quillmere::detail {

class UndoProgress {
public:
    /// Reads what an earlier undo of this very log, as it is now, left; nothing is changed until
    /// start().
    static std::unique_ptr<UndoProgress> read(const std::filesystem::path& log);
    /// Where the earlier undo found the log's entries, given once (for UndoRecordReader).
    std::optional<LogLayout> takeCheckedLayout() { return std::exchange(m_checkedLayout, std::nullopt); }
    /// Starts the record anew with what read() found and with where `layout` (if any) found the
    /// log's entries; fails with device_or_resource_busy while another undo of the log is going.
    std::error_code start(const LogLayout* layout);
    /// read() and start() without a layout.
    static std::error_code open(const std::filesystem::path& log, std::unique_ptr<UndoProgress>& progress);
    ~UndoProgress();
    UndoProgress(const UndoProgress&) = delete;
    UndoProgress& operator=(const UndoProgress&) = delete;

    /// True when an earlier undo began entry `index`.
    bool begunBefore(std::size_t index) const { return m_begunBefore.has(index); }
    /// True when an earlier undo restored entry `index` whole.
    bool restoredBefore(std::size_t index) const { return m_restoredBefore.has(index); }
    /// True when an earlier undo of the log was killed after it began.
    bool resuming() const { return m_begunBefore.any(); }
    /// The temporary copies earlier undos began; they may be left half written.
    const std::vector<std::filesystem::path>& leftoverParts() const { return m_leftoverParts; }

    /// Notes that entry `index` is about to be undone; on disk within a second.
    std::error_code begin(std::size_t index);
    /// Notes that entry `index` was restored whole; on disk within a second.
    std::error_code restored(std::size_t index);
    /// Notes that entry `index` is copied back through the temporary file `part`; on disk before
    /// it returns.
    std::error_code beginCopy(std::size_t index, const std::filesystem::path& part);
    /// The undo has settled its log: the record goes.
    void finish();

    /// The record of an undo of `log`.
    static std::filesystem::path pathOf(const std::filesystem::path& log);
    /// True for a record's name.
    static bool isProgressRecord(const std::filesystem::path& path);

private:
    // Entries by index, a bit each: a million of them take 125 KB.
    class IndexSet {
    public:
        bool has(std::size_t index) const { return index < m_bits.size() && m_bits[index]; }
        bool any() const { return !m_bits.empty(); } // room is made only for an index added
        /// Adds `index` unless it is `limit` or beyond, where no entry of the log can be.
        void add(std::size_t index, std::size_t limit);
        template <class Visit>
        void forEach(Visit visit) const
        {
            for (std::size_t i = 0; i < m_bits.size(); ++i) {
                if (m_bits[i]) {
                    visit(i);
                }
            }
        }

    private:
        std::vector<bool> m_bits;
    };

    UndoProgress() = default;
    void readEarlier(std::string text);
    std::error_code note(std::string line);
    std::error_code flush();

    struct File;
    std::unique_ptr<File> m_file;
    std::filesystem::path m_path;
    std::string m_head;    ///< the record's first line: the log as it is now
    bool m_busy = false;   ///< another undo of the log holds its record
    std::string m_carried; ///< the earlier record's index lines as they stand, when all are plain
    std::size_t m_carriedFrom = 0;
    std::optional<LogLayout> m_checkedLayout;
    std::size_t m_indexLimit = 0; ///< no entry of the log has this index or one beyond
    IndexSet m_begunBefore;
    IndexSet m_restoredBefore;
    std::vector<std::filesystem::path> m_leftoverParts;
};

} // namespace quillmere::detail
