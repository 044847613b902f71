// One flatten run: gather the chosen files below the source folder and move or copy each into
// the destination (or its category folders), then sweep emptied folders, delete the source on
// request and write the undo log.

#include "quillmere/categories.h"
#include "quillmere/flatten_service.h"
#include "quillmere/paths.h"

#include "engine_errors.h"
#include "file_ops.h"
#include "folder_identity.h"
#include "name_parts.h"
#include "source_deletion.h"
#include "trash.h"
#include "undo_journal.h"
#include "undo_log.h"
#include "undo_log_folder.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace quillmere {
namespace {

using fileops::EntryKind;

constexpr std::string_view dryRunBanner = "=== DRY RUN SIMULATION MODE (No files modified) ===";
constexpr std::string_view refusalLine =
    "Security restriction: Destination folder cannot be inside the source folder.";
constexpr std::string_view noFilesLine = "No files found in this folder.";
constexpr std::string_view cancelledLine = "Cancelled by user.";

// Longest file name most file systems accept, in bytes (code units on Windows).
constexpr std::size_t maxNameLength = 255;

// The plain files below a folder in listing order, the folders met on the way, and the folders
// that could not be read.
struct Collected {
    std::vector<fileops::PathText> files;
    std::vector<fileops::PathText> folders;
    std::vector<LogEntry> readErrors;
};

// `listed`, when given, receives every entry found, of any kind; `stamps`, when given, the mode
// and time of every folder, so that undo can make them again as they were.
Collected collectFiles(const fs::path& folder, std::unordered_set<fileops::PathText>* listed,
                       std::vector<detail::FolderRecord>* stamps)
{
    Collected found;
    fileops::walkTree(
        folder,
        [&](const fileops::WalkEntry& entry) {
            if (entry.kind == EntryKind::file) {
                found.files.push_back(entry.path);
            } else if (entry.kind == EntryKind::directory) {
                found.folders.push_back(entry.path);
                if (stamps) {
                    if (const auto stamp = fileops::stampOf(entry))
                        stamps->push_back({fs::path(entry.path), stamp->mode, stamp->mtime, false});
                }
            }
            if (listed)
                listed->insert(entry.path);
            return true;
        },
        [&](const fs::path& unreadable, std::error_code ec) {
            // A folder that is gone holds nothing to miss.
            if (ec == std::errc::no_such_file_or_directory)
                return;
            found.readErrors.emplace_back("Could not read folder \"" + displayText(unreadable) + "\": " +
                                              fileops::describe(ec),
                                          LogType::error);
        });
    return found;
}

// Removes (or in a dry run counts) the empty folders among `folders`, all below the source
// folder, deepest first. The list comes from the run's own listing: the run itself creates no
// folder below the source other than those it adds to the list.
// `removedFolders`, when given, receives the folders removed.
int removeEmptyDirs(std::vector<fileops::PathText> folders, std::vector<LogEntry>& logs, bool dryRun,
                    std::unordered_set<fileops::PathText>* removedFolders)
{
    // Deepest first: a folder's path is longer than its parent's.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const fileops::PathText& a, const fileops::PathText& b) { return a.size() > b.size(); });

    int removed = 0;
    for (const auto& candidateText : folders) {
        const fs::path candidate(candidateText);
        std::error_code ec;
        if (dryRun) {
            // Nothing may change: count the folders that are empty already.
            if (fileops::kindOf(candidate) == EntryKind::none)
                continue;
            if (fileops::hasEntries(candidate, ec) && !ec)
                continue;
        } else {
            // Removing only ever succeeds on an empty folder, so the attempt is the test; a refusal
            // of another kind is a failure only if the folder really is empty.
            ec = fileops::removeEmptyDirectory(candidate);
            if (ec == std::errc::no_such_file_or_directory || ec == std::errc::directory_not_empty ||
                ec == std::errc::file_exists)
                continue;
            if (ec) {
                std::error_code listError;
                if (fileops::hasEntries(candidate, listError) && !listError)
                    continue;
            }
        }
        if (ec) {
            logs.emplace_back("Could not remove folder \"" + displayText(candidate) + "\": " + fileops::describe(ec),
                              LogType::warning);
            continue;
        }
        ++removed;
        if (removedFolders && !dryRun)
            removedFolders->insert(candidateText);
    }
    return removed;
}

// Splits a name into base and extension by the category lookup's rule.
std::pair<fs::path::string_type, fs::path::string_type> splitName(const fs::path& name)
{
    const auto& text = name.native();
    const std::size_t dot = detail::extensionStart(std::basic_string_view<fs::path::value_type>(text));
    return {text.substr(0, dot), text.substr(dot)};
}

template <class Number>
fs::path::string_type decimal(Number n)
{
    const std::string digits = std::to_string(n);
    return fs::path::string_type(digits.begin(), digits.end());
}

// Finds free names for clashing files. Within one run names in a target folder are only ever
// added, so the search for a base name resumes where the previous one ended instead of probing
// "name (1)", "name (2)", ... from the start for every file; each candidate is still tested on disk.
class UniqueNamer {
public:
    // The first free path in `folder` for `name`, whose plain form is known to be taken; fails on
    // a candidate too long to exist.
    std::error_code uniqueDest(const fs::path& folder, const fs::path& name, fs::path& result)
    {
        const auto [base, extension] = splitName(name);
        auto& next = m_nextNumber[(folder / name).native()];
        if (next == 0)
            next = 1;
        for (;; ++next) {
            fs::path::string_type candidate = base;
            candidate += fs::path::value_type(' ');
            candidate += fs::path::value_type('(');
            candidate += decimal(next);
            candidate += fs::path::value_type(')');
            candidate += extension;
            if (candidate.size() > maxNameLength)
                return std::make_error_code(std::errc::filename_too_long);
            fs::path path = folder / candidate;
            if (fileops::kindOf(path) == EntryKind::none) {
                result = std::move(path);
                m_lastFound = &next;
                return {};
            }
        }
    }

    // The name that the last uniqueDest gave is now in use: the next search starts after it.
    void claimLast()
    {
        if (m_lastFound)
            ++*m_lastFound;
        m_lastFound = nullptr;
    }

private:
    std::unordered_map<fs::path::string_type, unsigned long long> m_nextNumber;
    unsigned long long* m_lastFound = nullptr;
};

// True when two canonical paths are the same text; on Windows letter case does not count.
bool samePlace(const fs::path& a, const fs::path& b)
{
#ifdef _WIN32
    return pathEquals(a, b);
#else
    return a.native() == b.native();
#endif
}

// What a file's placing tells the run's record before each step that could be cut short.
struct PlacingRecord {
    std::function<std::error_code(const fs::path& temporary)> copyStarts;
    std::function<std::error_code(const fs::path& trashed)> replacedTrashed;
    std::function<void()> copyGoesOn; ///< after each chunk of a copy
};

// Copies through a temporary file whose name the record learns first.
std::error_code recordedCopy(const fs::path& from, const fs::path& to, bool durable, const std::atomic<bool>* stop,
                             const PlacingRecord& record)
{
    const fs::path temporary = fileops::temporarySiblingOf(to);
    if (record.copyStarts) {
        if (auto ec = record.copyStarts(temporary))
            return ec;
    }
    return fileops::copyFile(from, to, /*replace=*/false, durable, stop, temporary, record.copyGoesOn);
}

// Moves a file: a rename, never replacing anything; across file systems a complete copy first,
// then the original is deleted. Any other failure changes nothing, and neither does a copy whose
// original cannot be deleted: the copy is removed again.
std::error_code moveFile(const fs::path& from, const fs::path& to, const std::atomic<bool>* stop,
                         const PlacingRecord& record)
{
    const std::error_code renamed = fileops::renameNoReplace(from, to);
    if (renamed != std::errc::cross_device_link)
        return renamed;
    if (auto copied = recordedCopy(from, to, /*durable=*/true, stop, record))
        return copied;
    if (auto removed = fileops::removeFile(from)) {
        fileops::removeFile(to);
        return removed;
    }
    return {};
}

// Moves or copies `file` to `finalPath`. With `replaced` set, the plain file at `finalPath` goes
// to the trash first and `replaced` receives where; if the move or copy then fails, it comes back.
std::error_code placeFile(const fs::path& file, const fs::path& finalPath, bool moving, fs::path* replaced,
                          const std::atomic<bool>* stop, const PlacingRecord& record)
{
    if (replaced) {
        const auto source = fileops::identityOf(file);
        if (source && source == fileops::identityOf(finalPath))
            return make_error_code(EngineErrc::sameFile);
        if (fileops::moveToTrash(finalPath, *replaced))
            return make_error_code(EngineErrc::replacedNotTrashed);
        if (record.replacedTrashed) {
            if (auto ec = record.replacedTrashed(*replaced)) {
                fileops::restoreFromTrash(*replaced, finalPath);
                replaced->clear();
                return ec;
            }
        }
    }
    const std::error_code ec = moving ? moveFile(file, finalPath, stop, record)
                                      : recordedCopy(file, finalPath, /*durable=*/false, stop, record);
    if (ec && replaced && !replaced->empty()) {
        fileops::restoreFromTrash(*replaced, finalPath);
        replaced->clear();
    }
    return ec;
}

} // namespace

FlattenResult FlattenService::flatten(const FlattenOptions& options, const ProgressCallback& onProgress,
                                      const CancelCallback& isCancelled)
{
    const fs::path root = canonicalPath(options.sourcePath);
    fs::path dest = options.destPath ? canonicalPath(*options.destPath) : root;
    const bool dryRun = options.dryRun;
    const bool moving = options.mode == FlattenMode::move;
    std::vector<LogEntry> logs;

    if (dryRun)
        logs.emplace_back(std::string(dryRunBanner), LogType::warning);

    // Judged by the folders the paths reach: a link or a bind mount may lead back into the source.
    const detail::FolderPlace destPlace = detail::placeOf(dest, root);
    if (destPlace == detail::FolderPlace::insideSource) {
        logs.emplace_back(std::string(refusalLine), LogType::error);
        return FlattenResult(0, 0, 1, std::nullopt, std::move(logs));
    }
    const bool sameFolder = destPlace == detail::FolderPlace::sameFolder;
    if (sameFolder)
        dest = root; // one text for the one folder, so files already in place are seen as such

    // The run's record is on disk before anything is touched; without one the run does nothing.
    std::unique_ptr<detail::UndoJournal> journal;
    if (!dryRun) {
        if (auto ec = detail::UndoJournal::start(options.mode, root, dest, journal))
            throw FlattenError("Could not keep an undo record in \"" + displayText(undoLogDir()) + "\" (" +
                               fileops::describe(ec) + "); nothing was changed.");
    }

    if (!dryRun && fileops::kindOf(dest) != EntryKind::directory) {
        if (auto ec = fileops::createDirectories(dest)) {
            std::optional<fs::path> none;
            journal->finish(std::nullopt, none);
            throw FlattenError("Could not create destination folder \"" + displayText(dest) + "\": " +
                               fileops::describe(ec));
        }
    }

    const bool deletingSource = options.deleteSource && !sameFolder;
    detail::SourceFolderRecord sourceRecord;
    // The entries of the finished log, kept as its text, and the source folders it records.
    std::string logEntries;
    std::vector<detail::FolderRecord> folderRecords;
    // Folders a move may empty, or a deleted source may take with it, are made again by undo.
    const bool recordFolders = !dryRun && (moving || deletingSource);
    std::unordered_set<fs::path::string_type> wanted;
    wanted.reserve(options.selectedPaths.size());
    for (const auto& selected : options.selectedPaths)
        wanted.insert(canonicalPath(selected).native());
    Collected collected = collectFiles(root, deletingSource && !dryRun ? &sourceRecord.listed : nullptr,
                                       recordFolders ? &folderRecords : nullptr);
    std::vector<fileops::PathText>& files = collected.files;
    if (!options.allFiles) {
        // Keep the collected files that were chosen, each once, in the order of collection.
        std::erase_if(files, [&](const fileops::PathText& file) {
#ifdef _WIN32
            return wanted.erase(canonicalPath(file).native()) == 0;
#else
            // Listed below the canonical root, a path is canonical already: names are never "." or "..".
            return wanted.erase(file) == 0;
#endif
        });
    }
    const auto total = static_cast<std::int64_t>(files.size());
    // A folder that cannot be read hides files: each one is an error of the run.
    std::int64_t errors = static_cast<std::int64_t>(collected.readErrors.size());
    std::move(collected.readErrors.begin(), collected.readErrors.end(), std::back_inserter(logs));

    if (onProgress)
        onProgress(FlattenProgress(0, total, ""));
    if (total == 0) {
        logs.emplace_back(std::string(noFilesLine), LogType::info);
        std::optional<fs::path> none;
        if (journal)
            journal->finish(std::nullopt, none);
        return FlattenResult(0, 0, errors, std::nullopt, std::move(logs));
    }
    std::error_code recordError;
    if (journal && recordFolders) {
        if (const auto rootStamp = fileops::stampOf(root))
            folderRecords.insert(folderRecords.begin(), {root, rootStamp->mode, rootStamp->mtime, false});
        std::string lines;
        for (const auto& folder : folderRecords)
            lines += detail::encodeJournalFolder(folder);
        recordError = journal->append(lines);
    }
    const PlacingRecord placingRecord{
        [&](const fs::path& temporary) { return journal->append(detail::encodeJournalPart(temporary)); },
        [&](const fs::path& trashed) { return journal->append(detail::encodeJournalReplaced(trashed)); },
        [&] { journal->syncIfDue(); }};

    std::int64_t processed = 0;
    std::int64_t skipped = 0;
    std::int64_t handled = 0;
    bool cancelled = false;
    bool placedInsideSource = false;
    UniqueNamer namer;
    std::unordered_set<fs::path::string_type> readyFolders;
    const std::string verb = moving ? "Move" : "Copy";
    const auto stopRequested = [&] { return options.stopNow && options.stopNow->load(); };
    // The target folders: the destination itself, or one per category.
    std::vector<fs::path> targetFolders;
    std::vector<bool> insideSource;
    if (options.organizeByCategory) {
        for (const auto category : categoryNames)
            targetFolders.push_back(dest / fs::u8path(std::string(category)));
    } else {
        targetFolders.push_back(dest);
    }
    for (auto& folder : targetFolders) {
        // A category folder that is a link is refused below, never resolved.
        const bool link = folder != dest && fileops::linkKindOf(folder) == EntryKind::symlink;
        const detail::FolderPlace place =
            sameFolder || link ? detail::FolderPlace::sameFolder : detail::placeOf(folder, root);
        if (place == detail::FolderPlace::sameFolder && !sameFolder && !link)
            folder = root; // one text for the one folder, so files already there are seen as in place
        insideSource.push_back(place != detail::FolderPlace::elsewhere);
    }

    for (auto& fileText : files) {
        if (recordError) {
            // Nothing is touched that the record could not hold.
            logs.emplace_back("Warning: could not save undo log: " + fileops::describe(recordError), LogType::warning);
            ++errors;
            break;
        }
        if ((isCancelled && isCancelled()) || stopRequested()) {
            logs.emplace_back(std::string(cancelledLine), LogType::warning);
            cancelled = true;
            break;
        }
        const fs::path file(std::move(fileText));
        const fs::path name = file.filename();
        const std::string nameText = displayText(name);
        const std::size_t folderIndex =
            options.organizeByCategory ? static_cast<std::size_t>(categoryIndexOf(nameText)) : 0;
        const fs::path& targetFolder = targetFolders[folderIndex];

        if (!samePlace(file.parent_path(), targetFolder)) {
            std::error_code ec;
            const fs::path target = targetFolder / name;
            const EntryKind targetKind = fileops::kindOf(target);
            const bool taken = targetKind != EntryKind::none;

            if (taken && options.conflictStrategy == ConflictStrategy::skip) {
                logs.emplace_back("Skipped duplicate: " + nameText, LogType::info);
                ++skipped;
                if (deletingSource && !dryRun)
                    sourceRecord.copies.emplace(file.native(), target.native());
            } else {
                fs::path finalPath = target;
                if (taken && options.conflictStrategy == ConflictStrategy::autoRename)
                    ec = namer.uniqueDest(targetFolder, name, finalPath);
                const bool overwriting = taken && options.conflictStrategy == ConflictStrategy::overwrite;

                if (!ec && dryRun) {
                    const char* tag = overwriting ? "[OVERWRITE]" : finalPath == target ? "[SIMULATED]" : "[RENAME]";
                    logs.emplace_back(std::string(tag) + " " + verb + ": " + displayText(file.lexically_relative(root)) +
                                          " -> " + displayText(finalPath.lexically_relative(dest)),
                                      LogType::info);
                    ++processed;
                } else if (!ec) {
                    if (!readyFolders.contains(targetFolder.native())) {
                        // A category folder that is a link is never followed, wherever it leads.
                        const EntryKind folderKind = fileops::linkKindOf(targetFolder);
                        if (folderKind == EntryKind::symlink && targetFolder != dest)
                            ec = make_error_code(EngineErrc::linkInTheWay);
                        else if (fileops::kindOf(targetFolder) != EntryKind::directory)
                            ec = fileops::createDirectories(targetFolder);
                        if (!ec)
                            readyFolders.insert(targetFolder.native());
                        if (!ec && isWithin(targetFolder, root))
                            collected.folders.push_back(targetFolder.native());
                    }
                    // Only a plain file is ever replaced, and it goes to the trash; anything else
                    // at the final path (a folder, a link) makes the file fail.
                    fs::path replaced;
                    const bool replace = overwriting && fileops::linkKindOf(finalPath) == EntryKind::file;
                    std::optional<std::int64_t> copySize;
                    std::optional<std::int64_t> copyTime;
                    if (!ec) {
                        // The entry reaches the record before the file is touched.
                        recordError = journal->append(detail::encodeJournalEntry(file, finalPath));
                        if (recordError)
                            continue;
                        ec = placeFile(file, finalPath, moving, replace ? &replaced : nullptr, options.stopNow,
                                       placingRecord);
                        if (!ec && !moving) {
                            if (const auto stamp = fileops::stampOf(finalPath)) {
                                copySize = stamp->size;
                                copyTime = stamp->mtime;
                            }
                        }
                        journal->appendWithNext(detail::encodeJournalOutcome(!ec, copySize, copyTime));
                    }
                    if (ec == std::errc::operation_canceled) {
                        logs.emplace_back(std::string(cancelledLine), LogType::warning);
                        cancelled = true;
                        break;
                    }
                    if (!ec) {
                        if (finalPath != target)
                            namer.claimLast();
                        if (insideSource[folderIndex])
                            placedInsideSource = true;
                        if (!logEntries.empty())
                            logEntries += ',';
                        detail::appendLogEntry(logEntries, options.mode, file, finalPath, replaced, copySize, copyTime);
                        if (deletingSource && !moving)
                            sourceRecord.copies.emplace(file.native(), finalPath.native());
                        ++processed;
                        logs.emplace_back(std::string(moving ? "Moved" : "Copied") + ": " +
                                              displayText(finalPath.filename()),
                                          LogType::success);
                    }
                }
                if (ec) {
                    logs.emplace_back("Skipped (error): " + nameText + " (" + fileops::describe(ec) + ")",
                                      LogType::error);
                    ++errors;
                }
            }
        }

        ++handled;
        if (onProgress)
            onProgress(FlattenProgress(handled, total, nameText));
    }

    if (moving && sameFolder) {
        if (journal)
            journal->sync(); // the record of the last files must not wait for the whole sweep
        std::unordered_set<fileops::PathText> removedFolders;
        const int removed = removeEmptyDirs(std::move(collected.folders), logs, dryRun, &removedFolders);
        for (auto& folder : folderRecords)
            folder.removed = removedFolders.contains(folder.path.native());
        if (removed > 0)
            logs.emplace_back(std::string(dryRun ? "[SIMULATED] Would remove" : "Removed") + " " +
                                  std::to_string(removed) + " empty subfolder(s).",
                              LogType::info);
    }

    // An error (an unreadable folder among them) or a cancel leaves files the run never reached
    // in the source folder: keep it.
    if (deletingSource && errors == 0 && !cancelled) {
        if (placedInsideSource) {
            // The destination's category folder is the source folder itself: deleting it would
            // delete the files just put there.
            logs.emplace_back("Could not delete source folder: files of this run were placed inside it",
                              LogType::warning);
        } else if (dryRun) {
            logs.emplace_back("[SIMULATED] Would delete source folder: " + displayText(root), LogType::info);
        } else {
            logs.push_back(detail::deleteSourceFolder(root, sourceRecord));
        }
    }

    std::optional<fs::path> undoLogPath;
    if (journal) {
        std::optional<std::string> logText;
        if (!logEntries.empty())
            logText = detail::encodeUndoLog(options.mode, root, dest, logEntries, folderRecords);
        if (auto ec = journal->finish(logText, undoLogPath))
            logs.emplace_back("Warning: could not save undo log: " + fileops::describe(ec), LogType::warning);
    }

    return FlattenResult(processed, skipped, errors, std::move(undoLogPath), std::move(logs));
}

} // namespace quillmere
