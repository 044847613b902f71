// The reading side of the undo logs: finding the newest one and applying one backwards.
//
// Undo acts only on logs the user alone could have written, and only within the run's folders:
// an entry's file goes back to "src" below the run's root, and a copy below the run's "dest" is
// deleted only while it is still the copy the run made. Entries that fail stay in the log so a
// later undo can try them again.

#include "quillmere/flatten_service.h"
#include "quillmere/log_text.h"
#include "quillmere/paths.h"

#include "engine_errors.h"
#include "file_ops.h"
#include "trash.h"
#include "undo_entry.h"
#include "undo_journal.h"
#include "undo_log.h"
#include "undo_log_folder.h"
#include "undo_log_reader.h"
#include "undo_log_writer.h"
#include "undo_progress.h"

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

std::string entryName(const fs::path& dest)
{
    return displayText(dest.filename());
}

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
                          .unfinished = false};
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
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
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

std::optional<fs::path> FlattenService::getLatestUndoLog()
{
    try {
        const fs::path folder = undoLogDir();
        if (!detail::isTrustedUndoLogFolder(folder)) {
            return std::nullopt;
        }
        // Runs are ordered by the number in their names, the time each was started: a log
        // rewritten by an undo that failed in part keeps its place.
        std::optional<fs::path> newest;
        long long newestNumber = -1;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            fs::path path = it->path();
            const auto number = detail::runNumberOf(path);
            if (!number || !detail::isTrustedUndoLog(path)) {
                continue;
            }
            // Every journal met is settled, whatever its place: what a crash left half done goes.
            if (detail::isJournal(path) && detail::settleJournal(path) != detail::JournalState::record) {
                // Settled: its log may just have been put in place, where the listing has passed.
                path = detail::finishedLogOf(path);
                if (!detail::isTrustedUndoLog(path)) {
                    continue;
                }
            }
            // A log and its journal share the number: the log is the run's record.
            if (*number < newestNumber || (*number == newestNumber && detail::isJournal(path))) {
                continue;
            }
            newest = path;
            newestNumber = *number;
        }
        return newest;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

UndoResult FlattenService::undo(const ProgressCallback& onProgress, const fs::path& logPath,
                                const CancelCallback& isCancelled)
{
    refuseUntrusted(logPath);
    refuseJournalNotToUndo(logPath);
    if (!detail::isJournal(logPath)) {
        // The journal a crash left beside its finished log goes, so it never stands in for the log.
        const fs::path journal = fs::path(logPath).replace_extension(".journal");
        if (fileops::linkKindOf(journal) == EntryKind::file && detail::isTrustedUndoLog(journal)) {
            detail::settleJournal(journal);
        }
    }
    detail::UndoRecordReader reader(logPath);
    const UndoRecord& record = reader.run();
    // Files a run is still moving are not this run's to take back yet.
    if (detail::anotherRunOverlaps(record.root, record.dest)) {
        throw FlattenError("Another run is working in this folder; undo this run when it has finished.");
    }
    std::unique_ptr<detail::UndoProgress> progress;
    if (auto ec = detail::UndoProgress::open(logPath, progress)) {
        throw FlattenError(ec == std::errc::device_or_resource_busy
                               ? "The run of \"" + displayText(logPath) + "\" is being undone already."
                               : "Could not keep a record of the undo beside \"" + displayText(logPath) + "\" (" +
                                     fileops::describe(ec) + "); nothing was changed.");
    }
    removeLeftoverParts(*progress, record);
    LogLines lines;
    // Each entry goes back from below the run's destination to below its source.
    lines.setFileFolders(record.dest, record.root);
    const bool sourceLeft = restoreTrashedSource(record, lines);

    const auto total = static_cast<std::int64_t>(reader.size());
    if (onProgress) {
        onProgress(FlattenProgress(0, total, ""));
    }

    detail::FolderMaker folders(record, progress->resuming());
    std::vector<std::size_t> failedIndexes;
    // Targets where a later entry of the run could not be undone: what is there is not an
    // earlier entry's file.
    std::set<fs::path::string_type> blockedTargets;
    std::int64_t restoredCount = 0;
    std::int64_t handled = 0;
    std::size_t notReached = 0; ///< entries before this index were not reached: a stop
    for (std::size_t i = reader.size(); i-- > 0;) {
        if (isCancelled && isCancelled()) {
            addLine(lines, {LogKind::cancelled}, {});
            notReached = i + 1;
            break;
        }
        const RecordEntry entry = reader.entry(i);
        const std::string name = entryName(entry.dest);
        const fs::path target = canonicalPath(entry.dest);
        EntryOutcome outcome;
        if (blockedTargets.count(target.native())) {
            outcome = {EntryOutcome::Kind::failed, "a file the run put at " + displayText(normalisedPath(entry.dest)) +
                                                       " later could not be undone first"};
        } else {
            // On the record before anything is done to it, so a kill leaves nothing unexplained.
            progress->begin(i);
            outcome = detail::undoEntry(entry, {record, folders, *progress, i});
        }
        if (outcome.kind == EntryOutcome::Kind::restored) {
            addLine(lines, {LogKind::restored, entry.dest, entry.src}, {});
            ++restoredCount;
        } else if (outcome.kind == EntryOutcome::Kind::failed) {
            addLine(lines, {LogKind::undoFailed, entry.dest, entry.src, std::move(outcome.reason)}, {});
            failedIndexes.push_back(i);
            blockedTargets.insert(target.native());
        }
        ++handled;
        if (onProgress) {
            onProgress(FlattenProgress(handled, total, name));
        }
    }

    if (notReached == 0) {
        // Folders the files not yet back would need are made by the undo that takes them back.
        remakeRecordedFolders(record, folders, lines);
    }
    folders.restoreTimes();

    // What the log keeps, in the run's order: the entries a stop left, then those that failed.
    std::vector<RecordEntry> keptEntries;
    for (std::size_t i = 0; i < notReached; ++i) {
        keptEntries.push_back(reader.entry(i));
    }
    for (auto i = failedIndexes.rbegin(); i != failedIndexes.rend(); ++i) {
        keptEntries.push_back(reader.entry(*i));
    }
    const auto errors = static_cast<std::int64_t>(failedIndexes.size());
    settleLog(logPath, record, total, std::move(keptEntries), sourceLeft, lines);
    progress->finish();
    if (record.unfinished) {
        removeLeftoverLogTemporaries(logPath.has_parent_path() ? logPath.parent_path() : fs::path("."));
    }
    return UndoResult(restoredCount, errors, std::move(lines));
}

} // namespace quillmere
