// One undo run: a run's record applied backwards.
//
// Undo acts only on logs the user alone could have written, and only within the run's folders:
// an entry's file goes back to "src" below the run's root, and a copy below the run's "dest" is
// deleted only while it is still the copy the run made. Entries that fail stay in the log so a
// later undo can try them again.

#include "quillmere/flatten_service.h"
#include "quillmere/log_text.h"
#include "quillmere/paths.h"

#include "platform/engine_errors.h"
#include "platform/file_ops.h"
#include "platform/trash.h"
#include "record/undo_journal.h"
#include "record/undo_log.h"
#include "record/undo_log_folder.h"
#include "record/undo_log_reader.h"
#include "record/undo_log_writer.h"
#include "undo/undo_entry.h"
#include "undo/undo_progress.h"
#include "undo/undo_run.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace quillmere {
namespace {

using detail::EntryOutcome;
using detail::RecordEntry;
using detail::UndoRecord;
using fileops::EntryKind;

// --- The log itself --------------------------------------------------------------------------------

// Refuses a log that someone other than the user could have written or swapped.
void refuseUntrusted(const fs::path& logPath)
{
    const fs::path folder = logPath.has_parent_path() ? logPath.parent_path() : fs::path(".");
    if (!detail::isTrustedUndoLogFolder(folder)) {
        throw FlattenError("The folder \"" + displayText(folder) +
                           "\" of the undo log is not trusted: it must be your own folder, and no one else may "
                           "write to it.");
    }
    if (fileops::linkKindOf(logPath) == EntryKind::none) {
        return; // reading it tells what is wrong
    }
    if (!detail::isTrustedUndoLog(logPath)) {
        throw FlattenError("The undo log \"" + displayText(logPath) +
                           "\" is not trusted: it must be a plain file of your own that no one else may write to.");
    }
}

// Refuses the journal of a run that is still going, or one whose run has finished its log.
void refuseJournalNotToUndo(const fs::path& logPath)
{
    if (!detail::isJournal(logPath)) {
        return;
    }
    if (detail::journalInUse(logPath)) {
        throw FlattenError("The undo log \"" + displayText(logPath) +
                           "\" is still being written by a run that is going.");
    }
    if (fileops::linkKindOf(detail::finishedLogOf(logPath)) != EntryKind::none) {
        throw FlattenError("The undo log \"" + displayText(logPath) + "\" was finished as \"" +
                           displayText(detail::finishedLogOf(logPath)) + "\"; undo that one.");
    }
}

// Deletes the log when every entry was undone (and a trashed source is back); otherwise keeps
// exactly what is left in it (a journal becomes the finished log beside it), so the next undo
// offers it again.
void settleLog(const fs::path& logPath, const UndoRecord& record, std::int64_t placedCount,
               std::vector<RecordEntry> keptEntries, bool sourceLeft, LogLines& lines)
{
    // A log that cannot be deleted stays the newest and is offered again: nothing to report.
    if (keptEntries.empty() && !sourceLeft) {
        fileops::removeFile(logPath);
        return;
    }
    detail::RunFacts keptFacts;
    keptFacts.byCategory = record.facts.byCategory;
    keptFacts.placed = record.facts.placed.value_or(placedCount);
    keptFacts.partlyUndone = true;
    // The run's other members, not a copy of all its entries only to drop them.
    const UndoRecord rest{.mode = record.mode,
                          .root = record.root,
                          .dest = record.dest,
                          .entries = std::move(keptEntries),
                          .folders = record.folders,
                          .source = sourceLeft ? record.source : detail::TrashedSource{},
                          .facts = keptFacts,
                          .unfinished = false,
                          .canonical = {}};
    const fs::path keptAt = detail::isJournal(logPath) ? detail::finishedLogOf(logPath) : logPath;
    if (auto ec = fileops::writeFileAtomically(keptAt, detail::encodeUndoLog(rest))) {
        addLine(lines, {LogKind::entriesNotKept, keptAt, {}, fileops::describe(ec)}, {});
        return;
    }
    if (keptAt != logPath) {
        fileops::removeFile(logPath);
    }
}

// Brings a source folder the run sent to the trash back as it was (its empty folders, links and
// the files the run left in it), before the run's files go back into it; where it cannot come
// back, the folders the files need are made again instead. True when it is still in the trash
// and worth another try.
bool restoreTrashedSource(const UndoRecord& record, LogLines& lines)
{
    const detail::TrashedSource& source = record.source;
    if (source.trashed.empty() || !source.folder.is_absolute() || !pathEquals(source.folder, record.root)) {
        return false;
    }
    const fs::path folder = normalisedPath(source.folder);
    const bool inTrash = fileops::linkKindOf(source.trashed) != EntryKind::none;
    const bool taken = fileops::linkKindOf(folder) != EntryKind::none;
    if (!inTrash) {
        if (!taken) {
            addLine(lines, {LogKind::sourceGoneFromTrash, source.trashed, folder}, {});
        }
        return false; // or an earlier undo brought it back already
    }
    std::error_code ec = taken ? std::make_error_code(std::errc::file_exists)
                               : fileops::restoreFromTrash(source.trashed, folder, source.identity);
    if (ec) {
        addLine(lines,
                {LogKind::sourceNotRestored, source.trashed, folder,
                 ec == std::errc::file_exists ? "the original path is taken: " + displayText(folder)
                                              : fileops::describe(ec)},
                {});
        return ec != EngineErrc::notInTrash;
    }
    addLine(lines, {LogKind::sourceRestored, source.trashed, folder}, {});
    return false;
}

// Removes the temporary copies an earlier undo of the same log was killed while writing: only
// files of the names copies are given, below the run's root.
void removeLeftoverParts(const detail::UndoProgress& progress, const UndoRecord& record)
{
    if (!record.root.is_absolute()) {
        return;
    }
    const fs::path root = canonicalPath(record.root);
    for (const fs::path& part : progress.leftoverParts()) {
        if (part.is_absolute() && fileops::isTemporarySiblingName(part) && isWithin(canonicalPath(part), root) &&
            fileops::linkKindOf(part) == EntryKind::file) {
            fileops::removeFile(part);
        }
    }
}

// A run that died leaves the log it was writing, or the temporary file it was putting the log in
// place with, in the log folder. Removed only while no run is going, as one that is may be
// writing its own.
void removeLeftoverLogTemporaries(const fs::path& folder)
{
    std::vector<fs::path> temporaries;
    std::vector<fs::path> entries;
    fileops::listFolder(folder, entries);
    for (const fs::path& path : entries) {
        if (detail::isJournal(path) && detail::journalInUse(path)) {
            return;
        }
        const bool startedJournal = path.extension() == fs::path(".new") && detail::isJournal(path.stem());
        // The record of an undo whose log is gone (settled, or removed by hand).
        const bool strayProgress = detail::UndoProgress::isProgressRecord(path) &&
                                   fileops::linkKindOf(fs::path(path).replace_extension()) == EntryKind::none;
        if ((fileops::isTemporarySiblingName(path) || detail::UndoLogWriter::isUnfinishedLog(path) || startedJournal ||
             strayProgress) &&
            fileops::linkKindOf(path) == EntryKind::file && !fileops::isLockedForAppend(path)) {
            temporaries.push_back(path);
        }
    }
    // A prepared log whose journal is still there may yet take its name (settleJournal).
    std::erase_if(temporaries, [](const fs::path& path) {
        if (!detail::UndoLogWriter::isUnfinishedLog(path)) {
            return false;
        }
        fs::path journal = path;
        journal.replace_extension(); // undo_N.json
        journal.replace_extension(".journal");
        return fileops::linkKindOf(journal) != EntryKind::none;
    });
    for (const fs::path& path : temporaries) {
        fileops::removeFile(path);
    }
}

} // namespace

namespace {

// One undo run, as an outline of named steps over one context: refuse a record that is not to be
// trusted or not to be undone now, keep a record of the undo itself, bring a trashed source folder
// back, take each entry back (last first), make the run's emptied folders again, and keep in the
// log exactly what is left.
class UndoRun {
public:
    UndoRun(const UndoOptions& options, const ProgressCallback& onProgress)
        : m_options(options)
        , m_logPath(options.logPath)
        , m_onProgress(onProgress)
    {
    }

    UndoResult run()
    {
        refuseRecordNotToUndo();
        m_progress = detail::UndoProgress::read(m_logPath);
        openRecord();
        startProgressRecord();
        restoreSource();
        takeBackEach();
        remakeFolders();
        settle();
        return UndoResult(m_restored, static_cast<std::int64_t>(m_failed.size()), std::move(m_lines));
    }

private:
    void refuseRecordNotToUndo()
    {
        refuseUntrusted(m_logPath);
        refuseJournalNotToUndo(m_logPath);
        if (!detail::isJournal(m_logPath)) {
            // The journal a crash left beside its finished log goes, so it never stands in for the log.
            const fs::path journal = fs::path(m_logPath).replace_extension(".journal");
            if (fileops::linkKindOf(journal) == EntryKind::file && detail::isTrustedUndoLog(journal)) {
                detail::settleJournal(journal);
            }
        }
    }

    // An undo of this log killed before checked its entries: where it found them is taken as
    // long as no one has changed the log since.
    void openRecord()
    {
        m_reader = std::make_unique<detail::UndoRecordReader>(m_logPath, m_progress->takeCheckedLayout());
        // Files a run is still moving are not this run's to take back yet.
        if (detail::anotherRunOverlaps(record().root, record().dest)) {
            throw FlattenError("Another run is working in this folder; undo this run when it has finished.");
        }
        // Each entry goes back from below the run's destination to below its source.
        m_lines.setFileFolders(record().dest, record().root);
    }

    // What the undo has begun on goes on the record first, so an undo killed part-way finishes the
    // job when run again; the temporary copies such an undo was writing go.
    void startProgressRecord()
    {
        if (auto ec = m_progress->start(m_reader->layout())) {
            throw FlattenError(ec == std::errc::device_or_resource_busy
                                   ? "The run of \"" + displayText(m_logPath) + "\" is being undone already."
                                   : "Could not keep a record of the undo beside \"" + displayText(m_logPath) + "\" (" +
                                         fileops::describe(ec) + "); nothing was changed.");
        }
        removeLeftoverParts(*m_progress, record());
        m_folders.emplace(record(), m_progress->resuming());
    }

    void restoreSource() { m_sourceLeft = restoreTrashedSource(record(), m_lines); }

    void takeBackEach()
    {
        const auto total = static_cast<std::int64_t>(m_reader->size());
        report(0, total, {});
        // Targets where a later entry of the run could not be undone: what is there is not an
        // earlier entry's file.
        std::set<fs::path::string_type> blockedTargets;
        std::int64_t handled = 0;
        for (std::size_t i = m_reader->size(); i-- > 0;) {
            if (m_options.stop && m_options.stop->requested()) {
                say({LogKind::cancelled});
                m_notReached = i + 1;
                break;
            }
            if (m_progress->restoredBefore(i)) {
                // An earlier undo of this very log, killed later, put it back whole: its own
                // record says so, so the disk is not asked again for half the log.
                sayRestoredBefore(i, ++handled, total);
                continue;
            }
            const RecordEntry entry = m_reader->entry(i);
            EntryOutcome outcome;
            if (!blockedTargets.empty() && blockedTargets.count(canonicalPath(entry.dest).native())) {
                outcome = {EntryOutcome::Kind::failed, "a file the run put at " +
                                                           displayText(normalisedPath(entry.dest)) +
                                                           " later could not be undone first"};
            } else {
                // On the record before anything is done to it, so a kill leaves nothing unexplained.
                m_progress->begin(i);
                outcome = detail::undoEntry(entry, {record(), *m_folders, *m_progress, i, m_openFolders});
            }
            // The line and the progress take the entry's texts as they are: a million entries'
            // worth of taking paths apart adds up.
            if (outcome.kind == EntryOutcome::Kind::restored) {
                m_progress->restored(i);
                sayRestored(entry.dest, entry.src);
            } else if (outcome.kind == EntryOutcome::Kind::failed) {
                addLine(m_lines, LogKind::undoFailed, entry.dest, entry.src, outcome.reason, {});
                m_failed.push_back(i);
                blockedTargets.insert(canonicalPath(fs::path(entry.dest)).native());
            }
            report(++handled, total, entry.dest);
        }
    }

    void sayRestored(detail::PathView dest, detail::PathView src)
    {
        addLine(m_lines, LogKind::restored, dest, src, {}, {});
        ++m_restored;
    }

    // The line and the progress of entry `index`, restored by an earlier undo. The entry is
    // wanted for its line alone: the rest of it is not read, and its places are taken where they
    // stand in the log when they can be.
    void sayRestoredBefore(std::size_t index, std::int64_t handled, std::int64_t total)
    {
        detail::PathView src;
        detail::PathView dest;
        RecordEntry places;
        if (!m_reader->entryPlaceTexts(index, src, dest)) {
            places = m_reader->entryPlaces(index);
            src = places.src;
            dest = places.dest;
        }
        sayRestored(dest, src);
        report(handled, total, dest);
    }

    void remakeFolders()
    {
        if (m_notReached == 0) {
            // Folders the files not yet back would need are made by the undo that takes them back.
            remakeRecordedFolders(record(), *m_folders, m_lines);
        }
        m_folders->restoreTimes();
    }

    // What the log keeps, in the run's order: the entries a stop left, then those that failed.
    void settle()
    {
        std::vector<RecordEntry> keptEntries;
        for (std::size_t i = 0; i < m_notReached; ++i) {
            keptEntries.push_back(m_reader->entry(i));
        }
        for (auto i = m_failed.rbegin(); i != m_failed.rend(); ++i) {
            keptEntries.push_back(m_reader->entry(*i));
        }
        settleLog(m_logPath, record(), static_cast<std::int64_t>(m_reader->size()), std::move(keptEntries),
                  m_sourceLeft, m_lines);
        m_progress->finish();
        if (record().unfinished) {
            removeLeftoverLogTemporaries(m_logPath.has_parent_path() ? m_logPath.parent_path() : fs::path("."));
        }
    }

    const UndoRecord& record() const { return m_reader->run(); }

    void say(const LineFacts& facts) { addLine(m_lines, facts, {}); }

    // `file`: the path of the entry just handled, whose name is made only when someone listens.
    void report(std::int64_t handled, std::int64_t total, std::basic_string_view<fs::path::value_type> file) const
    {
        if (m_onProgress) {
            m_onProgress(FlattenProgress(handled, total, file.empty() ? std::string() : displayNameOf(file)));
        }
    }

    const UndoOptions& m_options;
    const fs::path& m_logPath;
    const ProgressCallback& m_onProgress;
    std::unique_ptr<detail::UndoRecordReader> m_reader;
    std::unique_ptr<detail::UndoProgress> m_progress;
    std::optional<detail::FolderMaker> m_folders;
    detail::EntryFolders m_openFolders;
    LogLines m_lines;
    bool m_sourceLeft = false;
    std::int64_t m_restored = 0;
    std::vector<std::size_t> m_failed; ///< indexes of the entries that could not be undone
    std::size_t m_notReached = 0;      ///< entries before this index were not reached: a stop
};

} // namespace

UndoResult detail::runUndo(const UndoOptions& options, const ProgressCallback& onProgress)
{
    return UndoRun(options, onProgress).run();
}

} // namespace quillmere
