// One flatten run: gather the chosen files below the source folder and move or copy each into
// the destination (or its category folders), then sweep emptied folders, delete the source on
// request and write the undo log.

#include "quillmere/categories.h"
#include "quillmere/flatten_service.h"
#include "quillmere/paths.h"

#include "file_ops.h"
#include "name_parts.h"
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

// The plain files below a folder in listing order, and the folders met on the way.
struct Collected {
    std::vector<fileops::PathText> files;
    std::vector<fileops::PathText> folders;
};

Collected collectFiles(const fs::path& folder)
{
    Collected found;
    fileops::walkTree(folder, [&](const fileops::WalkEntry& entry) {
        if (entry.kind == EntryKind::file)
            found.files.push_back(entry.path);
        else if (entry.kind == EntryKind::directory)
            found.folders.push_back(entry.path);
        return true;
    });
    return found;
}

// Removes (or in a dry run counts) the empty folders among `folders`, all below the source
// folder, deepest first. The list comes from the run's own listing: the run itself creates no
// folder below the source other than those it adds to the list.
int removeEmptyDirs(std::vector<fileops::PathText> folders, std::vector<LogEntry>& logs, bool dryRun)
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

// True when two canonical paths name the same folder; on Windows letter case does not count.
bool samePlace(const fs::path& a, const fs::path& b)
{
#ifdef _WIN32
    return pathEquals(a, b);
#else
    return a.native() == b.native();
#endif
}

// Moves a file: rename when possible; across file systems a complete copy first, then the
// original is deleted. `replace` allows replacing a plain file that sits at the final path.
std::error_code moveFile(const fs::path& from, const fs::path& to, bool replace)
{
    const std::error_code renamed = replace ? fileops::renameReplace(from, to) : fileops::renameNoReplace(from, to);
    if (!renamed)
        return {};
    if (auto copied = fileops::copyFile(from, to, replace, /*durable=*/true))
        return copied;
    return fileops::removeFile(from);
}

std::string undoLogName(long long milliseconds)
{
    return "undo_" + std::to_string(milliseconds) + ".json";
}

// Writes the run's undo log; returns its path or adds the warning line.
std::optional<fs::path> saveUndoLog(FlattenMode mode, const fs::path& root, const fs::path& dest,
                                    const std::vector<detail::UndoEntry>& entries, std::vector<LogEntry>& logs)
{
    const fs::path folder = FlattenService::undoLogDir();
    std::error_code ec = detail::prepareUndoLogFolder(folder);
    if (!ec) {
        using namespace std::chrono;
        long long milliseconds = duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count();
        // Two runs within one millisecond must not replace each other's log.
        while (fileops::linkKindOf(folder / undoLogName(milliseconds)) != EntryKind::none)
            ++milliseconds;
        const fs::path path = folder / undoLogName(milliseconds);
        ec = fileops::writeFileAtomically(path, detail::encodeUndoLog(mode, root, dest, entries));
        if (!ec)
            return path;
    }
    logs.emplace_back("Warning: could not save undo log: " + fileops::describe(ec), LogType::warning);
    return std::nullopt;
}

} // namespace

FlattenResult FlattenService::flatten(const FlattenOptions& options, const ProgressCallback& onProgress,
                                      const CancelCallback& isCancelled)
{
    const fs::path root = canonicalPath(options.sourcePath);
    const fs::path dest = options.destPath ? canonicalPath(*options.destPath) : root;
    const bool sameFolder = dest.native() == root.native();
    const bool dryRun = options.dryRun;
    const bool moving = options.mode == FlattenMode::move;
    std::vector<LogEntry> logs;

    if (dryRun)
        logs.emplace_back(std::string(dryRunBanner), LogType::warning);

    if (!sameFolder && isWithin(dest, root)) {
        logs.emplace_back(std::string(refusalLine), LogType::error);
        return FlattenResult(0, 0, 1, std::nullopt, std::move(logs));
    }

    if (!dryRun && fileops::kindOf(dest) != EntryKind::directory) {
        if (auto ec = fileops::createDirectories(dest))
            throw FlattenError("Could not create destination folder \"" + displayText(dest) + "\": " +
                               fileops::describe(ec));
    }

    std::unordered_set<fs::path::string_type> wanted;
    wanted.reserve(options.selectedPaths.size());
    for (const auto& selected : options.selectedPaths)
        wanted.insert(canonicalPath(selected).native());
    Collected collected = collectFiles(root);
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

    if (onProgress)
        onProgress(FlattenProgress(0, total, ""));
    if (total == 0) {
        logs.emplace_back(std::string(noFilesLine), LogType::info);
        return FlattenResult(0, 0, 0, std::nullopt, std::move(logs));
    }

    std::int64_t processed = 0;
    std::int64_t skipped = 0;
    std::int64_t errors = 0;
    std::int64_t handled = 0;
    bool cancelled = false;
    bool placedInsideSource = false;
    std::vector<detail::UndoEntry> undoEntries;
    UniqueNamer namer;
    std::unordered_set<fs::path::string_type> readyFolders;
    const std::string verb = moving ? "Move" : "Copy";
    // The target folders: the destination itself, or one per category.
    std::vector<fs::path> targetFolders;
    if (options.organizeByCategory) {
        for (const auto category : categoryNames)
            targetFolders.push_back(dest / fs::u8path(std::string(category)));
    } else {
        targetFolders.push_back(dest);
    }

    for (auto& fileText : files) {
        if (isCancelled && isCancelled()) {
            logs.emplace_back(std::string(cancelledLine), LogType::warning);
            cancelled = true;
            break;
        }
        const fs::path file(std::move(fileText));
        const fs::path name = file.filename();
        const std::string nameText = displayText(name);
        const fs::path& targetFolder =
            targetFolders[options.organizeByCategory ? static_cast<std::size_t>(categoryIndexOf(nameText)) : 0];
        if (!sameFolder && (samePlace(targetFolder, root) || isWithin(targetFolder, root)))
            placedInsideSource = true;

        if (!samePlace(file.parent_path(), targetFolder)) {
            std::error_code ec;
            const fs::path target = targetFolder / name;
            const EntryKind targetKind = fileops::kindOf(target);
            const bool taken = targetKind != EntryKind::none;

            if (taken && options.conflictStrategy == ConflictStrategy::skip) {
                logs.emplace_back("Skipped duplicate: " + nameText, LogType::info);
                ++skipped;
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
                        if (fileops::kindOf(targetFolder) != EntryKind::directory)
                            ec = fileops::createDirectories(targetFolder);
                        if (!ec)
                            readyFolders.insert(targetFolder.native());
                        if (!ec && isWithin(targetFolder, root))
                            collected.folders.push_back(targetFolder.native());
                    }
                    if (!ec) {
                        // Only a plain file may be replaced; anything else at the final path makes it fail.
                        const bool replace = overwriting && targetKind == EntryKind::file;
                        ec = moving ? moveFile(file, finalPath, replace)
                                    : fileops::copyFile(file, finalPath, replace, /*durable=*/false);
                    }
                    if (!ec) {
                        if (finalPath != target)
                            namer.claimLast();
                        undoEntries.push_back({file.native(), finalPath.native()});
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
        const int removed = removeEmptyDirs(std::move(collected.folders), logs, dryRun);
        if (removed > 0)
            logs.emplace_back(std::string(dryRun ? "[SIMULATED] Would remove" : "Removed") + " " +
                                  std::to_string(removed) + " empty subfolder(s).",
                              LogType::info);
    }

    // A cancelled run leaves files the run never reached in the source folder: keep it.
    if (options.deleteSource && !sameFolder && errors == 0 && !cancelled) {
        if (placedInsideSource) {
            // The destination's category folder is the source folder itself: deleting it would
            // delete the files just put there.
            logs.emplace_back("Could not delete source folder: files of this run were placed inside it",
                              LogType::warning);
        } else if (dryRun) {
            logs.emplace_back("[SIMULATED] Would delete source folder: " + displayText(root), LogType::info);
        } else if (auto ec = fileops::removeAll(root)) {
            logs.emplace_back("Could not delete source folder: " + fileops::describe(ec), LogType::warning);
        } else {
            logs.emplace_back("Source folder deleted: " + displayText(root), LogType::info);
        }
    }

    std::optional<fs::path> undoLogPath;
    if (!dryRun && !undoEntries.empty())
        undoLogPath = saveUndoLog(options.mode, root, dest, undoEntries, logs);

    return FlattenResult(processed, skipped, errors, std::move(undoLogPath), std::move(logs));
}

} // namespace quillmere
