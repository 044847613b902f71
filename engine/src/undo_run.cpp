// The reading side of the undo logs: finding the newest one and applying one backwards.
//
// Undo acts only on logs the user alone could have written, and only within the run's folders:
// an entry's file goes back to "src" below the run's root, and a copy below the run's "dest" is
// deleted only while it is still the copy the run made. Entries that fail stay in the log so a
// later undo can try them again.

#include "quillmere/flatten_service.h"
#include "quillmere/paths.h"

#include "file_ops.h"
#include "trash.h"
#include "undo_journal.h"
#include "undo_log.h"
#include "undo_log_folder.h"
#include "undo_log_writer.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace quillmere {
namespace {

using detail::FolderRecord;
using detail::RecordEntry;
using detail::UndoRecord;
using fileops::EntryKind;

std::string entryName(const fs::path& dest)
{
    return displayText(dest.filename());
}

// The run's number of a log or journal name, "undo_" + number + ".json" or ".journal"; nothing for
// any other name.
std::optional<long long> runNumberOf(const fs::path& path)
{
    const fs::path extension = path.extension();
    if (extension != fs::path(".json") && extension != fs::path(".journal")) {
        return std::nullopt;
    }
    const std::string stem = displayText(path.stem());
    if (!stem.starts_with("undo_") || stem.size() == 5 || stem.size() > 5 + 18) {
        return std::nullopt;
    }
    long long number = 0;
    for (const char c : std::string_view(stem).substr(5)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

// True when `path` is `folder` itself or lies below it, whatever the spelling of either.
bool atOrWithin(const fs::path& path, const fs::path& folder)
{
    const fs::path key = canonicalPath(path);
    const fs::path folderKey = canonicalPath(folder);
    return key == folderKey || isWithin(key, folderKey);
}

// --- What became of one entry ---------------------------------------------------------------------

struct Outcome {
    enum class Kind { restored, failed, untouched };
    Kind kind = Kind::restored;
    std::string reason; ///< why it failed
};

Outcome restored()
{
    return {Outcome::Kind::restored, {}};
}

Outcome failed(std::string reason)
{
    return {Outcome::Kind::failed, std::move(reason)};
}

// An entry of a run that died before touching its file: there is nothing to undo.
Outcome untouched()
{
    return {Outcome::Kind::untouched, {}};
}

std::string noLongerThere(const fs::path& dest)
{
    return "the file is no longer at " + displayText(dest);
}

// --- Folders ---------------------------------------------------------------------------------------

// The mode a folder the run did not record gets: its parent's. A shared parent such as /tmp
// (sticky, open to all) does not pass on its openness: what the user keeps there is theirs.
std::uint32_t inheritedMode(const fs::path& parent)
{
    const std::uint32_t mode = fileops::permissionsOf(parent).value_or(0700);
    constexpr std::uint32_t sticky = 01000;
    return (mode & sticky) ? (mode & 02755) : (mode & 02777);
}

// Makes folders inside the run's root again, each with the mode the run found it with, and keeps
// the ones it made so that their times can be set once nothing more goes into them.
class FolderMaker {
public:
    explicit FolderMaker(const UndoRecord& record)
        : m_root(record.root.is_absolute() ? normalisedPath(record.root) : fs::path())
    {
        for (const FolderRecord& folder : record.folders) {
            m_recorded.emplace(canonicalPath(folder.path).native(), &folder);
        }
    }

    /// True when folders may be made at `folder`: the root or below it.
    bool mayMake(const fs::path& folder) const
    {
        return !m_root.empty() && folder.is_absolute() && atOrWithin(folder, m_root);
    }

    /// Makes `folder` and its missing parents from the root down. A link or a file below the root
    /// on the way is not followed or replaced: it fails with not_a_directory.
    std::error_code ensure(const fs::path& folder)
    {
        const fs::path target = normalisedPath(folder);
        if (!mayMake(target)) {
            m_failedAt = target;
            return std::make_error_code(std::errc::operation_not_permitted);
        }
        std::vector<fs::path> chain;
        for (fs::path step = target;; step = step.parent_path()) {
            chain.push_back(step);
            if (pathEquals(step, m_root)) {
                break;
            }
        }
        for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
            if (auto ec = ensureOne(*step)) {
                m_failedAt = *step;
                return ec;
            }
        }
        return {};
    }

    /// The folder that the last failed ensure() could not make.
    const fs::path& failedAt() const { return m_failedAt; }

    /// Gives the recorded folders made here their recorded times, deepest first, after all
    /// creation (making a folder changes its parent's time).
    void restoreTimes() const
    {
        std::vector<const FolderRecord*> timed;
        for (const fs::path& made : m_made) {
            const FolderRecord* folder = recorded(made);
            if (folder && folder->mtime != 0) {
                timed.push_back(folder);
            }
        }
        std::sort(timed.begin(), timed.end(), [](const FolderRecord* a, const FolderRecord* b) {
            return std::distance(a->path.begin(), a->path.end()) > std::distance(b->path.begin(), b->path.end());
        });
        for (const FolderRecord* folder : timed) {
            fileops::setModificationTime(normalisedPath(folder->path), folder->mtime);
        }
    }

private:
    std::error_code ensureOne(const fs::path& folder)
    {
        const EntryKind kind = fileops::linkKindOf(folder);
        if (kind == EntryKind::directory) {
            return {};
        }
        // The root itself may be reached through a link, as the run reached it.
        if (kind == EntryKind::symlink && folder == m_root && fileops::kindOf(folder) == EntryKind::directory) {
            return {};
        }
        if (kind != EntryKind::none) {
            return std::make_error_code(std::errc::not_a_directory);
        }
        const FolderRecord* known = recorded(folder);
        const std::uint32_t mode = known ? known->mode : inheritedMode(folder.parent_path());
        if (auto ec = fileops::createDirectoryWithMode(folder, mode)) {
            return ec;
        }
        m_made.push_back(folder);
        return {};
    }

    const FolderRecord* recorded(const fs::path& folder) const
    {
        const auto found = m_recorded.find(canonicalPath(folder).native());
        return found == m_recorded.end() ? nullptr : found->second;
    }

    fs::path m_root;
    std::map<fs::path::string_type, const FolderRecord*> m_recorded;
    std::vector<fs::path> m_made;
    fs::path m_failedAt;
};

std::string folderFailure(const FolderMaker& folders, const std::error_code& ec)
{
    return "could not make the folder " + displayText(folders.failedAt()) + ": " + fileops::describe(ec);
}

// Makes again the folders the run's sweep removed and, for a run that died, every recorded
// folder that is missing; one warning line for each that cannot be made.
void remakeRecordedFolders(const UndoRecord& record, FolderMaker& folders, LogLines& lines)
{
    for (const FolderRecord& folder : record.folders) {
        if (!folder.removed && !record.unfinished) {
            continue;
        }
        if (!folders.mayMake(folder.path)) {
            continue;
        }
        const fs::path path = normalisedPath(folder.path);
        if (fileops::linkKindOf(path) != EntryKind::none) {
            continue;
        }
        if (auto ec = folders.ensure(path)) {
            lines.add("Warning: could not make the folder \"" + displayText(folders.failedAt()) +
                          "\" again: " + fileops::describe(ec),
                      LogType::warning);
        }
    }
}

// --- Entries ---------------------------------------------------------------------------------------

// The entry's paths as undo uses them; empty when the entry does not lie within the run's
// folders ("src" below the root, "dest" below the run's "dest"; relative paths never do).
struct EntryPaths {
    fs::path src;
    fs::path dest;
};

std::optional<EntryPaths> pathsWithinRun(const RecordEntry& entry, const UndoRecord& record)
{
    EntryPaths paths{entry.src, entry.dest};
    const std::pair<const fs::path*, const fs::path*> pairs[] = {{&paths.src, &record.root},
                                                                 {&paths.dest, &record.dest}};
    for (const auto& [inner, outer] : pairs) {
        if (!inner->is_absolute() || !outer->is_absolute() || !isWithin(canonicalPath(*inner), canonicalPath(*outer))) {
            return std::nullopt;
        }
    }
    return EntryPaths{normalisedPath(paths.src), normalisedPath(paths.dest)};
}

// Removes the temporary copy a run that died may have left beside the entry's target.
void removeLeftoverPart(const RecordEntry& entry, const UndoRecord& record)
{
    if (entry.part.empty() || !fs::path(entry.part).is_absolute() || !record.dest.is_absolute()) {
        return;
    }
    const fs::path part = normalisedPath(entry.part);
    if (fileops::isTemporarySiblingName(part) && isWithin(canonicalPath(part), canonicalPath(record.dest)) &&
        fileops::linkKindOf(part) == EntryKind::file) {
        fileops::removeFile(part); // a leftover that stays is harmless; the next run removes it too
    }
}

// Moves the file at `dest` to the free path `src`, making its folders first.
Outcome moveBack(const EntryPaths& paths, FolderMaker& folders)
{
    if (fileops::linkKindOf(paths.src) != EntryKind::none) {
        return failed("the original path is taken: " + displayText(paths.src));
    }
    if (auto ec = folders.ensure(paths.src.parent_path())) {
        return failed(folderFailure(folders, ec));
    }
    std::error_code ec = fileops::renameNoReplace(paths.dest, paths.src);
    if (ec == std::errc::file_exists) {
        return failed("the original path is taken: " + displayText(paths.src));
    }
    if (ec && ec != std::errc::cross_device_link) {
        return failed(fileops::describe(ec));
    }
    if (ec) {
        // Another file system: copy completely, then delete.
        if ((ec = fileops::copyFile(paths.dest, paths.src, /*replace=*/false, /*durable=*/true))) {
            return failed(fileops::describe(ec));
        }
        if ((ec = fileops::removeFile(paths.dest))) {
            return failed("it was copied back, but could not be deleted at " + displayText(paths.dest) + ": " +
                          fileops::describe(ec));
        }
    }
    return restored();
}

// True when a later entry of an overwrite run was undone up to its file, but the file it
// replaced did not come back from the trash: only that step is left.
bool onlyTheReplacedFileIsLeft(const RecordEntry& entry, const EntryPaths& paths)
{
    return !entry.replacedInTrash.empty() && fileops::linkKindOf(paths.dest) == EntryKind::none &&
           fileops::linkKindOf(paths.src) == EntryKind::file &&
           fileops::linkKindOf(entry.replacedInTrash) != EntryKind::none;
}

bool stampIs(const fs::path& path, std::int64_t size, std::int64_t mtime)
{
    const auto stamp = fileops::stampOf(path);
    return stamp && stamp->size == size && stamp->mtime == mtime;
}

// Why the file at `dest` may not be taken for the run's copy of `src`; nothing when it may. The
// copy's size and time as the run left it prove it. Without them its bytes must equal the
// original's (older logs), and for a run that died before it knew, its size and time too, as the
// copy takes its original's time.
std::optional<std::string> notTheRunsCopy(const RecordEntry& entry, const EntryPaths& paths, bool originalThere)
{
    const std::string changed = "the copy was changed after the run, so it is kept";
    if (entry.size && entry.mtime) {
        if (stampIs(paths.dest, *entry.size, *entry.mtime)) {
            return std::nullopt;
        }
        return changed;
    }
    if (!originalThere) {
        return std::nullopt;
    }
    std::error_code ec;
    const bool same = fileops::sameContents(paths.src, paths.dest, ec);
    if (ec) {
        return "could not compare the copy with its original: " + fileops::describe(ec);
    }
    if (!same) {
        return "the copy differs from its original, so it is kept";
    }
    if (!entry.confirmed) {
        const auto original = fileops::stampOf(paths.src);
        if (!original || !stampIs(paths.dest, original->size, original->mtime)) {
            return changed;
        }
    }
    return std::nullopt;
}

// True when the file of a move that a dead run may not have finished is still at its place.
bool neverLeft(const EntryPaths& paths)
{
    return fileops::linkKindOf(paths.src) == EntryKind::file &&
           fileops::identityOf(paths.src) != fileops::identityOf(paths.dest);
}

// A run that died between copying a file across file systems and deleting the original leaves
// both: the copy, found to be the original's own, goes; anything else at the target stays.
Outcome undoUnfinishedMove(const RecordEntry& entry, const EntryPaths& paths)
{
    if (fileops::linkKindOf(paths.dest) != EntryKind::file || notTheRunsCopy(entry, paths, /*originalThere=*/true)) {
        return untouched();
    }
    if (auto ec = fileops::removeFile(paths.dest)) {
        return failed(fileops::describe(ec));
    }
    return restored();
}

Outcome undoMove(const RecordEntry& entry, const EntryPaths& paths, FolderMaker& folders)
{
    if (!entry.confirmed && neverLeft(paths)) {
        return undoUnfinishedMove(entry, paths);
    }
    if (fileops::linkKindOf(paths.dest) != EntryKind::file) {
        if (onlyTheReplacedFileIsLeft(entry, paths)) {
            return restored();
        }
        return failed(noLongerThere(paths.dest));
    }
    return moveBack(paths, folders);
}

Outcome undoCopy(const RecordEntry& entry, const EntryPaths& paths, FolderMaker& folders)
{
    if (!entry.confirmed && fileops::linkKindOf(paths.dest) == EntryKind::none) {
        return untouched();
    }
    if (fileops::linkKindOf(paths.dest) != EntryKind::file) {
        if (onlyTheReplacedFileIsLeft(entry, paths)) {
            return restored();
        }
        return failed(noLongerThere(paths.dest));
    }
    const bool originalThere = fileops::linkKindOf(paths.src) == EntryKind::file;
    if (auto reason = notTheRunsCopy(entry, paths, originalThere)) {
        return failed(*reason);
    }
    if (!originalThere) {
        // The original is gone: the copy is the only one left and goes back in its place.
        return moveBack(paths, folders);
    }
    if (auto ec = fileops::removeFile(paths.dest)) {
        return failed(fileops::describe(ec));
    }
    return restored();
}

// Puts back the file that a run's file replaced, from where the run moved it in the trash. Only an
// item of a trash's files folder that still has its record is taken.
Outcome restoreReplaced(const fs::path& trashed, const fs::path& dest)
{
    const std::error_code ec = fileops::restoreFromTrash(trashed, dest);
    if (ec == std::errc::file_exists) {
        return failed("the original path is taken: " + displayText(dest));
    }
    if (ec) {
        return failed("the file it replaced could not come back from the trash: " + fileops::describe(ec));
    }
    return restored();
}

// Undoes one entry: its own file, then the file it replaced.
Outcome undoEntry(const RecordEntry& entry, const UndoRecord& record, FolderMaker& folders)
{
    const auto paths = pathsWithinRun(entry, record);
    if (!paths) {
        return failed("it lies outside the run's folders");
    }
    removeLeftoverPart(entry, record);
    Outcome outcome =
        record.mode == FlattenMode::move ? undoMove(entry, *paths, folders) : undoCopy(entry, *paths, folders);
    if (outcome.kind != Outcome::Kind::restored || entry.replacedInTrash.empty()) {
        return outcome;
    }
    return restoreReplaced(entry.replacedInTrash, paths->dest);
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

UndoRecord readRecord(const fs::path& logPath)
{
    std::string text;
    if (auto ec = fileops::readFile(logPath, text)) {
        throw FlattenError("Could not read undo log \"" + displayText(logPath) + "\": " + fileops::describe(ec));
    }
    return detail::parseUndoRecord(text, logPath);
}

// Deletes the log when every entry was undone; otherwise keeps exactly the failed entries in it
// (a journal becomes the finished log beside it), so the next undo offers them again.
void settleLog(const fs::path& logPath, const UndoRecord& record, std::vector<RecordEntry> failedEntries,
               LogLines& lines)
{
    // A log that cannot be deleted stays the newest and is offered again: nothing to report.
    if (failedEntries.empty()) {
        fileops::removeFile(logPath);
        return;
    }
    // The run's other members, not a copy of all its entries only to drop them.
    const UndoRecord rest{.mode = record.mode,
                          .root = record.root,
                          .dest = record.dest,
                          .entries = std::move(failedEntries),
                          .folders = record.folders,
                          .unfinished = false};
    const fs::path keptAt = detail::isJournal(logPath) ? detail::finishedLogOf(logPath) : logPath;
    if (auto ec = fileops::writeFileAtomically(keptAt, detail::encodeUndoLog(rest))) {
        lines.add("Warning: could not keep the failed entries in the undo log \"" + displayText(keptAt) +
                      "\": " + fileops::describe(ec),
                  LogType::warning);
        return;
    }
    if (keptAt != logPath) {
        fileops::removeFile(logPath);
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
        if ((fileops::isTemporarySiblingName(path) || detail::UndoLogWriter::isUnfinishedLog(path)) &&
            fileops::linkKindOf(path) == EntryKind::file) {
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
            const auto number = runNumberOf(path);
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

UndoResult FlattenService::undo(const ProgressCallback& onProgress, const fs::path& logPath)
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
    const UndoRecord record = readRecord(logPath);

    const auto total = static_cast<std::int64_t>(record.entries.size());
    if (onProgress) {
        onProgress(FlattenProgress(0, total, ""));
    }

    FolderMaker folders(record);
    LogLines lines;
    std::vector<std::size_t> failedIndexes;
    // Targets where a later entry of the run could not be undone: what is there is not an
    // earlier entry's file.
    std::set<fs::path::string_type> blockedTargets;
    std::int64_t restoredCount = 0;
    std::int64_t handled = 0;
    for (std::size_t i = record.entries.size(); i-- > 0;) {
        const RecordEntry& entry = record.entries[i];
        const std::string name = entryName(entry.dest);
        const fs::path target = canonicalPath(entry.dest);
        Outcome outcome = blockedTargets.count(target.native())
                              ? failed("a file the run put at " + displayText(normalisedPath(entry.dest)) +
                                       " later could not be undone first")
                              : undoEntry(entry, record, folders);
        if (outcome.kind == Outcome::Kind::restored) {
            lines.add("Restored: " + name, LogType::success);
            ++restoredCount;
        } else if (outcome.kind == Outcome::Kind::failed) {
            lines.add("Undo error for \"" + name + "\": " + outcome.reason, LogType::error);
            failedIndexes.push_back(i);
            blockedTargets.insert(target.native());
        }
        ++handled;
        if (onProgress) {
            onProgress(FlattenProgress(handled, total, name));
        }
    }

    remakeRecordedFolders(record, folders, lines);
    folders.restoreTimes();

    std::vector<RecordEntry> failedEntries;
    for (auto i = failedIndexes.rbegin(); i != failedIndexes.rend(); ++i) {
        failedEntries.push_back(record.entries[*i]);
    }
    const auto errors = static_cast<std::int64_t>(failedEntries.size());
    settleLog(logPath, record, std::move(failedEntries), lines);
    if (record.unfinished) {
        removeLeftoverLogTemporaries(logPath.has_parent_path() ? logPath.parent_path() : fs::path("."));
    }
    return UndoResult(restoredCount, errors, std::move(lines));
}

} // namespace quillmere
