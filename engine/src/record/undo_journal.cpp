#include "record/undo_journal.h"

#include "quillmere/flatten_service.h"
#include "quillmere/paths.h"

#include "platform/file_ops.h"
#include "record/undo_log_folder.h"
#include "record/undo_log_writer.h"

#include <chrono>
#include <vector>

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

using fileops::EntryKind;

// A run's journal may lose at most this much of its end to a power cut.
constexpr auto syncInterval = std::chrono::seconds(1);
// The clock is read at every this many calls that may sync: reading it for every file cost a run
// more than its flushes, and a few quick calls more make no difference to a second.
constexpr unsigned callsPerClockRead = 16;

fs::path freshJournalPathOf(const fs::path& journal)
{
    fs::path fresh = journal;
    fresh += ".new";
    return fresh;
}

fs::path withStem(const fs::path& folder, long long milliseconds, const char* extension)
{
    return folder / ("undo_" + std::to_string(milliseconds) + extension);
}

} // namespace

struct UndoJournal::Handle {
    fileops::LockedAppendFile file;
};

std::error_code UndoJournal::start(FlattenMode mode, const fs::path& root, const fs::path& dest,
                                   std::unique_ptr<UndoJournal>& journal, bool byCategory)
{
    const fs::path folder = FlattenService::undoLogDir();
    if (auto ec = prepareUndoLogFolder(folder)) {
        return ec;
    }
    removeLeftoverCopies(folder);

    std::unique_ptr<UndoJournal> made(new UndoJournal);
    made->m_handle = std::make_unique<Handle>();
    using namespace std::chrono;
    long long milliseconds = duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count();
    // Two runs within one millisecond must not share a name, as a journal or as a log. The
    // journal takes its name only with its head on disk and its lock held, so no one ever meets
    // a journal that says nothing, or one whose run is starting but not yet locked.
    for (;; ++milliseconds) {
        made->m_path = withStem(folder, milliseconds, ".journal");
        made->m_logPath = withStem(folder, milliseconds, ".json");
        if (fileops::linkKindOf(made->m_logPath) != EntryKind::none ||
            fileops::linkKindOf(made->m_path) != EntryKind::none) {
            continue;
        }
        const fs::path fresh = freshJournalPathOf(made->m_path);
        std::error_code ec = made->m_handle->file.create(fresh, fileops::AppendStyle::manySmall);
        if (ec == std::errc::file_exists) {
            continue;
        }
        if (ec) {
            return ec;
        }
        ec = made->m_handle->file.append(encodeJournalHead(mode, root, dest, byCategory));
        if (!ec) {
            ec = made->m_handle->file.sync();
        }
        if (!ec) {
            ec = fileops::renameNoReplace(fresh, made->m_path);
        }
        if (ec) {
            made->m_handle->file.close();
            fileops::removeFile(fresh);
            if (ec == std::errc::file_exists) {
                continue;
            }
            return ec;
        }
        break;
    }
    made->m_lastSync = steady_clock::now();
    journal = std::move(made);
    return {};
}

UndoJournal::~UndoJournal() = default;

std::error_code UndoJournal::append(const std::string& lines)
{
    std::error_code ec;
    if (m_pending.empty()) {
        ec = m_handle->file.append(lines);
    } else {
        m_pending += lines;
        ec = m_handle->file.append(m_pending);
        m_pending.clear();
    }
    m_unsynced = true;
    if (!ec) {
        syncIfDue();
    }
    return ec;
}

void UndoJournal::syncIfDue()
{
    // Flushing from the run's own thread: a helper thread would turn every allocation of the
    // process into a locked one, which costs more than the flushes.
    if (!m_unsynced || ++m_callsSinceClock < callsPerClockRead) {
        return;
    }
    m_callsSinceClock = 0;
    if (std::chrono::steady_clock::now() - m_lastSync >= syncInterval) {
        sync();
    }
}

void UndoJournal::sync()
{
    if (!m_unsynced) {
        return;
    }
    m_lastSync = std::chrono::steady_clock::now();
    m_unsynced = false;
    m_handle->file.sync();
}

std::error_code UndoJournal::finish(const std::function<std::error_code()>& prepareLog,
                                    const std::function<std::error_code()>& commitLog,
                                    std::optional<fs::path>& finishedAt)
{
    finishedAt.reset();
    if (!m_pending.empty()) {
        append(std::string());
    }
    m_handle->file.sync();
    if (!prepareLog) {
        m_handle->file.close();
        return fileops::removeFile(m_path);
    }
    // Until the log is complete on disk the journal stays: a crash in between leaves one of them.
    if (const std::error_code written = prepareLog()) {
        m_handle->file.close();
        finishedAt = m_path;
        return written;
    }
    // The journal says the run finished before the log takes its name: whatever moment a crash
    // picks from here on, the journal is never again taken for a run that died (settleJournal).
    if (!m_handle->file.append(encodeJournalFinished())) {
        m_handle->file.sync();
    }
    const std::error_code committed = commitLog();
    m_handle->file.close();
    if (committed) {
        finishedAt = m_path;
        return committed;
    }
    fileops::removeFile(m_path);
    finishedAt = m_logPath;
    return {};
}

bool journalInUse(const fs::path& path)
{
    return fileops::isLockedForAppend(path);
}

fs::path finishedLogOf(const fs::path& journal)
{
    return fs::path(journal).replace_extension(".json");
}

JournalState settleJournal(const fs::path& path)
{
    if (journalInUse(path)) {
        return JournalState::running;
    }
    const fs::path log = finishedLogOf(path);
    const fs::path prepared = UndoLogWriter::unfinishedPathOf(log);
    if (fileops::linkKindOf(log) != EntryKind::none) {
        fileops::removeFile(path);
        return JournalState::settled;
    }
    // A journal takes its name with its head on disk: without a whole head line, its run (of an
    // older version, or a damaged disk) never touched a file.
    std::string head;
    if (!fileops::readFilePart(path, 0, 1 << 16, head) && head.find('\n') == std::string::npos) {
        fileops::removeFile(prepared);
        fileops::removeFile(path);
        return JournalState::settled;
    }
    // A run that died before it closed its journal may have left the journal's reserve after
    // its last line, as zero bytes.
    const std::string marker = encodeJournalFinished();
    const std::size_t tailLength = marker.size() + fileops::appendReserve;
    std::string tail;
    if (fileops::readFilePart(path, -static_cast<std::int64_t>(tailLength), tailLength, tail)) {
        return JournalState::record;
    }
    tail.erase(tail.find_last_not_of('\0') + 1);
    if (!tail.ends_with(marker)) {
        return JournalState::record;
    }
    // Finished: its log was prepared whole, and then put in place (and perhaps undone since) or not.
    if (fileops::linkKindOf(prepared) == EntryKind::file && fileops::renameNoReplace(prepared, log)) {
        return JournalState::record; // the prepared log cannot take its name: the journal stands in
    }
    fileops::removeFile(path);
    return JournalState::settled;
}

bool anotherRunOverlaps(const fs::path& root, const fs::path& dest, const fs::path& own)
{
    const fs::path ours[] = {canonicalPath(root), canonicalPath(dest)};
    const auto overlaps = [](const fs::path& a, const fs::path& b) {
        return a == b || isWithin(a, b) || isWithin(b, a);
    };
    std::vector<fs::path> entries;
    fileops::listFolder(FlattenService::undoLogDir(), entries);
    for (const fs::path& path : entries) {
        if (!isJournal(path) || path == own || !isTrustedUndoLog(path) || !journalInUse(path)) {
            continue;
        }
        std::string head;
        if (fileops::readFilePart(path, 0, 1 << 16, head)) {
            continue;
        }
        const auto lineEnd = head.find('\n');
        if (lineEnd == std::string::npos) {
            return true; // a run that is starting: its folders are not known yet
        }
        try {
            const UndoRecord other = parseUndoRecord(head.substr(0, lineEnd + 1), path);
            for (const fs::path& theirs : {canonicalPath(other.root), canonicalPath(other.dest)}) {
                if (overlaps(ours[0], theirs) || overlaps(ours[1], theirs)) {
                    return true;
                }
            }
        } catch (const std::exception&) {
            // Not a journal this version can read.
        }
    }
    return false;
}

void removeLeftoverCopies(const fs::path& logFolder)
{
    std::vector<fs::path> journals;
    fileops::listFolder(logFolder, journals);
    std::erase_if(journals, [](const fs::path& path) { return !isJournal(path) || !isTrustedUndoLog(path); });
    for (const fs::path& path : journals) {
        if (settleJournal(path) != JournalState::record) {
            continue;
        }
        // The finished log a run that died was writing.
        const fs::path unfinished = UndoLogWriter::unfinishedPathOf(finishedLogOf(path));
        if (fileops::linkKindOf(unfinished) == EntryKind::file) {
            fileops::removeFile(unfinished);
        }
        std::string text;
        if (fileops::readFile(path, text)) {
            continue;
        }
        try {
            // Only the entry a run was handling when it died can have left a copy, and only below
            // that run's own destination.
            const UndoRecord record = parseUndoRecord(text, path);
            const fs::path dest = canonicalPath(record.dest);
            for (const auto& entry : record.entries) {
                if (!entry.confirmed && !entry.part.empty() && fileops::isTemporarySiblingName(entry.part) &&
                    fs::path(entry.part).is_absolute() && isWithin(canonicalPath(entry.part), dest) &&
                    fileops::linkKindOf(entry.part) == EntryKind::file) {
                    fileops::removeFile(entry.part);
                }
            }
        } catch (const std::exception&) {
            // Not a journal this version can read: leave it alone.
        }
    }
}

} // namespace quillmere::detail
