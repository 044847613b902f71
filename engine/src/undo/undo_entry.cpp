#include "undo/undo_entry.h"

#include "quillmere/paths.h"

#include "platform/engine_errors.h"
#include "platform/file_ops.h"
#include "platform/trash.h"

#include <optional>

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

using fileops::EntryKind;
using Kind = EntryOutcome::Kind;

EntryOutcome restored()
{
    return {Kind::restored, {}};
}

EntryOutcome failed(std::string reason)
{
    return {Kind::failed, std::move(reason)};
}

EntryOutcome untouched()
{
    return {Kind::untouched, {}};
}

std::string noLongerThere(const fs::path& dest)
{
    return "the file is no longer at " + displayText(dest);
}

std::string notRunsFile(const fs::path& dest)
{
    return "the file at " + displayText(dest) + " is not the one the run put there, so it is left alone";
}

std::string takenText(const fs::path& src)
{
    return "the original path is taken: " + displayText(src);
}

// The entry's paths as undo uses them; nothing when the entry does not lie within the run's
// folders ("src" below the root, "dest" below the run's "dest"; relative paths never do).
struct EntryPaths {
    fs::path src;
    fs::path dest;
};

// The path of native text `path` normalised, when it lies within `canonicalFolder`; nothing
// otherwise (a relative path never does).
std::optional<fs::path> normalisedWithin(const fs::path::string_type& path, const fs::path& canonicalFolder)
{
    auto normalised = normalisedAbsolutePath(path);
    if (!normalised) {
        return std::nullopt;
    }
#ifdef _WIN32
    const bool within = isWithin(canonicalPath(*normalised), canonicalFolder);
#else
    // Without letter case to fold, the normalised form is the canonical one: it is made once.
    const bool within = isWithin(*normalised, canonicalFolder);
#endif
    if (!within) {
        return std::nullopt;
    }
    return normalised;
}

std::optional<EntryPaths> pathsWithinRun(const RecordEntry& entry, const UndoRecord& record)
{
    if (!record.root.is_absolute() || !record.dest.is_absolute()) {
        return std::nullopt;
    }
    const CanonicalFolders& folders = canonicalFolders(record);
    auto src = normalisedWithin(entry.src, folders.root);
    auto dest = normalisedWithin(entry.dest, folders.dest);
    if (!src || !dest) {
        return std::nullopt;
    }
    return EntryPaths{std::move(*src), std::move(*dest)};
}

bool isPlainFile(const fs::path& path)
{
    return fileops::linkKindOf(path) == EntryKind::file;
}

// True when the file whose version is `now` is the one the run placed, as far as the record
// tells: a record of an older version, which does not say, takes any plain file.
bool isRunsFile(const RecordEntry& entry, const std::optional<fileops::Version>& now)
{
    if (!entry.facts.identity) {
        return true;
    }
    return now && now->identity == *entry.facts.identity &&
           (!entry.facts.btime || !now->btime || now->btime == entry.facts.btime);
}

bool isRunsFile(const RecordEntry& entry, const fs::path& path)
{
    return !entry.facts.identity || isRunsFile(entry, fileops::versionOf(path));
}

// Removes the temporary copy a run that died may have left beside the entry's target.
void removeLeftoverPart(const RecordEntry& entry, const UndoRecord& record)
{
    if (entry.part.empty() || !fs::path(entry.part).is_absolute() || !record.dest.is_absolute()) {
        return;
    }
    const fs::path part = normalisedPath(entry.part);
    if (fileops::isTemporarySiblingName(part) && isWithin(canonicalPath(part), canonicalFolders(record).dest) &&
        isPlainFile(part)) {
        fileops::removeFile(part); // a leftover that stays is harmless; the next run removes it too
    }
}

// Moves the file at `dest` to the free path `src`, making its folders first. Across file systems
// the copy goes through a temporary file the undo's record names first, so a kill leaves nothing
// the next undo does not clean up.
EntryOutcome moveBack(const EntryPaths& paths, const EntryUndo& context)
{
    // The rename, which never replaces anything, finds a taken "src" itself; where "src" is
    // taken its folder stands, and nothing is made.
    if (auto ec = context.folders.ensureFolderOf(paths.src)) {
        return failed(folderFailure(context.folders, ec));
    }
    const fileops::OpenFolder* from = context.open.placed.holding(paths.dest);
    const fileops::OpenFolder* to = context.open.original.holding(paths.src);
    std::error_code ec = from && to ? fileops::renameNoReplace(*from, fileops::nameAtEndOf(paths.dest.native()), *to,
                                                               fileops::nameAtEndOf(paths.src.native()))
                                    : fileops::renameNoReplace(paths.dest, paths.src);
    if (ec == std::errc::file_exists) {
        return failed(takenText(paths.src));
    }
    if (ec && ec != std::errc::cross_device_link) {
        return failed(fileops::describe(ec));
    }
    if (ec) {
        const fs::path part = fileops::temporarySiblingOf(paths.src);
        if ((ec = context.progress.beginCopy(context.index, part))) {
            return failed("the undo could not keep its record: " + fileops::describe(ec));
        }
        if ((ec = fileops::copyFile(paths.dest, paths.src, /*replace=*/false, /*durable=*/true, nullptr, part))) {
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
           isPlainFile(paths.src) && fileops::linkKindOf(entry.replacedInTrash) != EntryKind::none;
}

// True when an earlier undo that was killed already took the entry's file back to "src": the
// file there is the run's own (a rename keeps it), or the earlier undo began this entry (a copy
// back across file systems is another file).
bool alreadyBack(const RecordEntry& entry, const EntryPaths& paths, const EntryUndo& context)
{
    if (!isPlainFile(paths.src)) {
        return false;
    }
    return context.progress.begunBefore(context.index) || (entry.facts.identity && isRunsFile(entry, paths.src));
}

// True when an earlier undo that was killed went through the whole entry: it began it, the file
// it replaced has left the trash, and the run's file is back at "src" (in a copy run, the
// original is there). What stands at "dest" now may be the work of later steps of that undo.
bool wholeEntryUndoneBefore(const RecordEntry& entry, const EntryPaths& paths, const EntryUndo& context)
{
    if (entry.replacedInTrash.empty() || !context.progress.begunBefore(context.index) || !isPlainFile(paths.src) ||
        fileops::linkKindOf(entry.replacedInTrash) != EntryKind::none) {
        return false;
    }
    return context.record.mode == FlattenMode::copy || isRunsFile(entry, paths.src);
}

bool stampIs(const fs::path& path, std::int64_t size, std::int64_t mtime)
{
    const auto stamp = fileops::stampOf(path);
    return stamp && stamp->size == size && stamp->mtime == mtime;
}

// Why the file at `dest` may not be taken for the run's copy of `src`; nothing when it may. The
// copy as the run left it (which file, its size, times and change time) proves it; a log of an
// older version holds less, down to nothing, and then its bytes must equal the original's, and
// for a run that died before it knew, its size and time too, as the copy takes its original's time.
std::optional<std::string> notTheRunsCopy(const RecordEntry& entry, const EntryPaths& paths, bool originalThere)
{
    const std::string changed = "the copy was changed after the run, so it is kept";
    const PlacedFacts& facts = entry.facts;
    if (facts.size && facts.mtime) {
        if (!stampIs(paths.dest, *facts.size, *facts.mtime)) {
            return changed;
        }
        if (!facts.identity || !facts.ctime) {
            return std::nullopt; // all an older log can tell
        }
        const auto now = fileops::versionOf(paths.dest);
        if (now && *now == fileops::Version{*facts.identity, *facts.size, *facts.mtime, *facts.ctime,
                                            facts.btime ? facts.btime : now->btime}) {
            return std::nullopt;
        }
        // Touched since, if only by a rename through the trash and back: it may still go only if
        // its bytes are its original's, so nothing is lost with it.
        std::error_code ec;
        if (originalThere && fileops::sameContents(paths.src, paths.dest, ec) && !ec) {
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
    return isPlainFile(paths.src) && fileops::identityOf(paths.src) != fileops::identityOf(paths.dest);
}

// A run that died between copying a file across file systems and deleting the original leaves
// both: the copy, found to be the original's own, goes; anything else at the target stays.
EntryOutcome undoUnfinishedMove(const RecordEntry& entry, const EntryPaths& paths)
{
    if (!isPlainFile(paths.dest) || notTheRunsCopy(entry, paths, /*originalThere=*/true)) {
        return untouched();
    }
    if (auto ec = fileops::removeFile(paths.dest)) {
        return failed(fileops::describe(ec));
    }
    return restored();
}

// An earlier undo copied the file back across file systems and was killed before it deleted the
// run's file at "dest": what is at "src" is that copy when it matches it.
bool copiedBackBefore(const EntryPaths& paths, const EntryUndo& context)
{
    if (!context.progress.begunBefore(context.index) || !isPlainFile(paths.src)) {
        return false;
    }
    const auto back = fileops::stampOf(paths.src);
    const auto placed = fileops::stampOf(paths.dest);
    return back && placed && back->size == placed->size && back->mtime == placed->mtime;
}

EntryOutcome undoMove(const RecordEntry& entry, const EntryPaths& paths, const EntryUndo& context)
{
    if (!entry.confirmed && neverLeft(paths)) {
        // Only a move that began a copy across file systems, which names its temporary file in
        // the record first, can have left a file of its own at "dest": without one, a file there
        // is another, even with the same bytes (the rename found the name taken).
        return entry.part.empty() ? untouched() : undoUnfinishedMove(entry, paths);
    }
    // One look at "dest" tells what is there and which file it is.
    EntryKind placedKind = EntryKind::none;
    const fileops::OpenFolder* placedFolder = context.open.placed.holding(paths.dest);
    const auto placed = placedFolder
                            ? fileops::versionOf(*placedFolder, fileops::nameAtEndOf(paths.dest.native()), placedKind)
                            : fileops::versionOf(paths.dest, placedKind);
    if (placedKind != EntryKind::file) {
        if (onlyTheReplacedFileIsLeft(entry, paths) || alreadyBack(entry, paths, context)) {
            return restored();
        }
        return failed(noLongerThere(paths.dest));
    }
    if (!isRunsFile(entry, placed)) {
        return failed(notRunsFile(paths.dest));
    }
    if (copiedBackBefore(paths, context)) {
        if (auto ec = fileops::removeFile(paths.dest)) {
            return failed(fileops::describe(ec));
        }
        return restored();
    }
    return moveBack(paths, context);
}

EntryOutcome undoCopy(const RecordEntry& entry, const EntryPaths& paths, const EntryUndo& context)
{
    if (!entry.confirmed && fileops::linkKindOf(paths.dest) == EntryKind::none) {
        return untouched();
    }
    if (!isPlainFile(paths.dest)) {
        // An earlier undo that was killed may have deleted the copy (or moved it back) already.
        if (onlyTheReplacedFileIsLeft(entry, paths) ||
            (context.progress.begunBefore(context.index) && isPlainFile(paths.src))) {
            return restored();
        }
        return failed(noLongerThere(paths.dest));
    }
    const bool originalThere = isPlainFile(paths.src);
    if (auto reason = notTheRunsCopy(entry, paths, originalThere)) {
        return failed(*reason);
    }
    if (!originalThere) {
        // The original is gone: the copy is the only one left and goes back in its place.
        return moveBack(paths, context);
    }
    if (auto ec = fileops::removeFile(paths.dest)) {
        return failed(fileops::describe(ec));
    }
    return restored();
}

// Puts back the file that a run's file replaced, from where the run moved it in the trash: only
// that item, recorded as coming from `dest`, and only the very file the run sent there.
EntryOutcome restoreReplaced(const RecordEntry& entry, const fs::path& dest)
{
    const std::error_code ec = fileops::restoreFromTrash(entry.replacedInTrash, dest, entry.facts.replacedIdentity);
    if (ec == std::errc::file_exists) {
        return failed(takenText(dest));
    }
    if (ec == EngineErrc::notInTrash) {
        return failed(fileops::describe(ec));
    }
    if (ec) {
        return failed("the file it replaced could not come back from the trash: " + fileops::describe(ec));
    }
    return restored();
}

// A file the run sent to the trash as identical to its target: its "src" below the run's source,
// and where it is in the trash (searched for, by its identity, when a dead run did not get to
// say). Its "dest" lies in a trash, so only "src" is held to the run's folders; the trash takes
// back only an item whose own record says it came from "src".
struct IdenticalPaths {
    fs::path src;
    fs::path trashed;
};

std::optional<IdenticalPaths> identicalPaths(const RecordEntry& entry, const UndoRecord& record)
{
    if (!record.root.is_absolute()) {
        return std::nullopt;
    }
    auto src = normalisedWithin(fs::path(entry.src), canonicalFolders(record).root);
    if (!src) {
        return std::nullopt;
    }
    IdenticalPaths paths{std::move(*src), fs::path(entry.dest)};
    if (paths.trashed.empty() && entry.facts.identity) {
        if (auto found = fileops::findInTrash(paths.src, *entry.facts.identity)) {
            paths.trashed = std::move(*found);
        }
    }
    return paths;
}

bool isTheSameFile(const fs::path& path, const std::optional<fileops::Identity>& identity)
{
    return identity && isPlainFile(path) && fileops::identityOf(path) == identity;
}

EntryOutcome undoIdentical(const RecordEntry& entry, const EntryUndo& context)
{
    const auto paths = identicalPaths(entry, context.record);
    if (!paths) {
        return failed("it lies outside the run's folders");
    }
    const bool inTrash = !paths->trashed.empty() && fileops::linkKindOf(paths->trashed) != EntryKind::none;
    if (!inTrash) {
        // Never sent (a run that died first), or brought back by an undo that was killed since.
        if (isTheSameFile(paths->src, entry.facts.identity) || (!entry.confirmed && isPlainFile(paths->src))) {
            return entry.confirmed ? restored() : untouched();
        }
        return failed("the file is no longer in the trash");
    }
    if (fileops::linkKindOf(paths->src) != EntryKind::none) {
        return failed(takenText(paths->src));
    }
    if (auto ec = context.folders.ensureFolderOf(paths->src)) {
        return failed(folderFailure(context.folders, ec));
    }
    const std::error_code ec = fileops::restoreFromTrash(paths->trashed, paths->src, entry.facts.identity);
    if (ec == std::errc::file_exists) {
        return failed(takenText(paths->src));
    }
    if (ec) {
        return failed("it could not come back from the trash: " + fileops::describe(ec));
    }
    return restored();
}

std::optional<std::string> identicalBlocker(const RecordEntry& entry, const UndoRecord& record)
{
    const auto paths = identicalPaths(entry, record);
    if (!paths) {
        return "it lies outside the run's folders";
    }
    if (paths->trashed.empty() || fileops::linkKindOf(paths->trashed) == EntryKind::none) {
        return "the file is no longer in the trash";
    }
    if (fileops::linkKindOf(paths->src) != EntryKind::none) {
        return takenText(paths->src);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> undoBlocker(const RecordEntry& entry, const UndoRecord& record)
{
    if (entry.isIdentical()) {
        return identicalBlocker(entry, record);
    }
    const auto paths = pathsWithinRun(entry, record);
    if (!paths) {
        return "it lies outside the run's folders";
    }
    if (!entry.replacedInTrash.empty() && fileops::linkKindOf(entry.replacedInTrash) != EntryKind::none) {
        return std::nullopt;
    }
    if (!isPlainFile(paths->dest)) {
        return noLongerThere(paths->dest);
    }
    if (!isRunsFile(entry, paths->dest)) {
        return notRunsFile(paths->dest);
    }
    const bool originalThere = isPlainFile(paths->src);
    if (record.mode == FlattenMode::copy) {
        return notTheRunsCopy(entry, *paths, originalThere);
    }
    if (fileops::linkKindOf(paths->src) != EntryKind::none) {
        return takenText(paths->src);
    }
    return std::nullopt;
}

bool entryCanBeUndone(const RecordEntry& entry, const UndoRecord& record)
{
    return !undoBlocker(entry, record);
}

EntryOutcome undoEntry(const RecordEntry& recorded, const EntryUndo& context)
{
    if (recorded.isIdentical()) {
        return undoIdentical(recorded, context);
    }
    // A run killed while it sent the replaced file to the trash did not get to say where it went:
    // the trash is searched for that very file.
    RecordEntry found;
    if (recorded.replacing && recorded.replacedInTrash.empty() && recorded.facts.replacedIdentity) {
        if (auto trashed = fileops::findInTrash(fs::path(recorded.dest), *recorded.facts.replacedIdentity)) {
            found = recorded;
            found.replacedInTrash = std::move(*trashed).native();
        }
    }
    const RecordEntry& entry = found.replacedInTrash.empty() ? recorded : found;
    const auto paths = pathsWithinRun(entry, context.record);
    if (!paths) {
        return failed("it lies outside the run's folders");
    }
    removeLeftoverPart(entry, context.record);
    if (wholeEntryUndoneBefore(entry, *paths, context)) {
        return restored();
    }
    const EntryOutcome outcome =
        context.record.mode == FlattenMode::move ? undoMove(entry, *paths, context) : undoCopy(entry, *paths, context);
    if (entry.replacedInTrash.empty()) {
        return outcome;
    }
    // A run that died after sending the replaced file to the trash but before its own file
    // arrived: the replaced file is all there is to undo.
    const bool diedBetween = outcome.kind == Kind::untouched && fileops::linkKindOf(paths->dest) == EntryKind::none;
    if (outcome.kind == Kind::restored || diedBetween) {
        return restoreReplaced(entry, paths->dest);
    }
    return outcome;
}

} // namespace quillmere::detail
