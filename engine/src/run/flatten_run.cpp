// One flatten run, as an outline of named steps over one context: refuse a destination inside
// the source, start the undo record, collect the chosen files, place each one (its outcome turned
// into a line and a count in one place), sweep emptied folders, delete the source on request and
// save the undo log.

#include "quillmere/categories.h"
#include "quillmere/conflict_policy.h"
#include "quillmere/flatten_service.h"
#include "quillmere/folder_safety.h"
#include "quillmere/folder_scan.h"
#include "quillmere/log_text.h"
#include "quillmere/packed_texts.h"
#include "quillmere/paths.h"

#include "platform/engine_errors.h"
#include "platform/file_ops.h"
#include "platform/trash.h"
#include "record/undo_journal.h"
#include "record/undo_log.h"
#include "record/undo_log_writer.h"
#include "run/file_placing.h"
#include "run/flatten_run.h"
#include "run/folder_identity.h"
#include "run/identical_files.h"
#include "run/kept_folder_names.h"
#include "run/list_order.h"
#include "run/names_taken_earlier.h"
#include "run/path_list.h"
#include "run/simulated_tree.h"
#include "run/source_deletion.h"
#include "run/unique_namer.h"
#include "scan/record_folders.h"
#include "text/text_case.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <unordered_set>

namespace fs = std::filesystem;

namespace quillmere {
namespace {

using fileops::EntryKind;
using PathView = std::basic_string_view<fs::path::value_type>;

bool isSeparator(fs::path::value_type c)
{
    return c == '/' || c == fs::path::preferred_separator;
}

// The plain files below a folder in listing order, the folders met on the way, the folders that
// could not be read, and how many folders of records were left out.
struct Collected {
    detail::PathList files;
    std::vector<fileops::PathText> folders;
    std::vector<LineFacts> readErrors;
    std::size_t recordFolders = 0;
};

// `listed`, when given, receives every entry found, of any kind; `stamps`, when given, the mode
// and time of every folder, so that undo can make them again as they were.
Collected collectFiles(const fs::path& folder, std::unordered_set<fileops::PathText>* listed,
                       std::vector<detail::FolderRecord>* stamps)
{
    Collected found;
    const detail::RecordFolders records;
    // The walk lists the root's own entries first: the first name starts right after the text
    // that every path shares.
    std::optional<std::size_t> sharedLength;
    fileops::walkTree(
        folder,
        [&](const fileops::WalkEntry& entry) {
            if (!sharedLength) {
                sharedLength = entry.nameOffset;
            }
            if (entry.kind == EntryKind::file) {
                found.files.add(entry.path, *sharedLength);
            } else if (entry.kind == EntryKind::directory) {
                if (records.holdsRecords(entry)) {
                    ++found.recordFolders;
                    return false;
                }
                found.folders.push_back(entry.path);
                if (stamps) {
                    if (const auto stamp = fileops::stampOf(entry)) {
                        stamps->push_back({entry.path, stamp->mode, stamp->mtime, false});
                    }
                }
            }
            if (listed) {
                listed->insert(entry.path);
            }
            return true;
        },
        [&](const fs::path& unreadable, std::error_code ec) {
            // A folder that is gone holds nothing to miss.
            if (ec == std::errc::no_such_file_or_directory) {
                return;
            }
            found.readErrors.push_back({LogKind::folderUnreadable, unreadable, {}, fileops::describe(ec)});
        });
    return found;
}

// Removes (or in a dry run, told by `simulated`, counts) the empty folders among `folders`, all below the source
// folder, deepest first. The list comes from the run's own listing: the run itself creates no
// folder below the source other than those it adds to the list.
// `removedAt`, when given, is set true at the place in `folders` of each folder removed.
int removeEmptyDirs(const std::vector<fileops::PathText>& folders, const std::function<void(LineFacts)>& say,
                    detail::SimulatedTree* simulated, std::vector<bool>* removedAt)
{
    // Deepest first: a folder's path is longer than its parent's.
    std::vector<std::size_t> order(folders.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&folders](std::size_t a, std::size_t b) { return folders[a].size() > folders[b].size(); });
    if (removedAt) {
        removedAt->assign(folders.size(), false);
    }

    int removed = 0;
    for (const std::size_t at : order) {
        const fileops::PathText& candidateText = folders[at];
        std::error_code ec;
        if (simulated) {
            // Nothing may change: count the folders the run would have emptied.
            const fs::path candidate(candidateText);
            if (!simulated->wouldBeEmpty(candidate)) {
                continue;
            }
            simulated->folderRemoved(candidate);
        } else {
            // Removing only ever succeeds on an empty folder, so the attempt is the test; a refusal
            // of another kind is a failure only if the folder really is empty.
            ec = fileops::removeEmptyDirectory(candidateText);
            if (ec == std::errc::no_such_file_or_directory || ec == std::errc::directory_not_empty ||
                ec == std::errc::file_exists) {
                continue;
            }
            if (ec) {
                std::error_code listError;
                if (fileops::hasEntries(fs::path(candidateText), listError) && !listError) {
                    continue;
                }
            }
        }
        if (ec) {
            say({LogKind::folderNotRemoved, fs::path(candidateText), {}, fileops::describe(ec)});
            continue;
        }
        ++removed;
        if (removedAt && !simulated) {
            (*removedAt)[at] = true;
        }
    }
    return removed;
}

// True when the file at the path `text` lies directly in `folder`, both canonical: its folder is
// the same text, on Windows whatever the letter case. Asked of every file, so on POSIX without
// making a path.
bool liesDirectlyIn(const fileops::PathText& text, const fs::path& folder)
{
#ifdef _WIN32
    return pathEquals(fs::path(text).parent_path(), folder);
#else
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) {
        return folder.empty();
    }
    return std::string_view(text).substr(0, slash == 0 ? 1 : slash) == folder.native();
#endif
}

// The run's counters, which become the result's.
struct Counts {
    std::int64_t processed = 0;
    std::int64_t skipped = 0;
    std::int64_t errors = 0;
    std::int64_t handled = 0;
};

// What became of one file.
struct Outcome {
    enum Kind { inPlace, skipped, identical, simulated, placed, failed, stopped, unrecorded };
    Outcome() = default;
    Outcome(Kind what, std::error_code why, fileops::PathText at, bool newName = false, bool overWhatWasThere = false,
            fileops::PathText whatWasThereInTrash = {})
        : kind(what)
        , error(why)
        , finalPath(std::move(at))
        , renamed(newName)
        , replacing(overWhatWasThere)
        , replacedInTrash(std::move(whatWasThereInTrash))
    {
    }
    Kind kind = inPlace;
    std::error_code error;       ///< failed, unrecorded: why
    fileops::PathText finalPath; ///< where the file is now, would be, or was meant to go (identical: its twin); empty
                                 ///< when in place or stopped
    bool renamed = false;        ///< placed or simulated under a new name
    bool replacing = false;      ///< placed or simulated over the file at its target
    fileops::PathText replacedInTrash; ///< placed over a file: where that file is in the trash; empty when gone
};

class FlattenRun {
public:
    FlattenRun(const FlattenOptions& options, const ProgressCallback& onProgress)
        : m_options(options)
        , m_onProgress(onProgress)
        , m_root(normalisedPath(options.sourcePath))
        , m_dest(options.destPath ? normalisedPath(*options.destPath) : m_root)
        , m_dryRun(options.dryRun)
        , m_moving(options.mode == FlattenMode::move)
    {
        if (options.skipIdentical) {
            m_simulated.keepOrigins();
            m_identical = std::make_unique<detail::IdenticalFiles>(
                [this](const fs::path& path) {
                    if (m_dryRun) {
                        return m_simulated.contentOf(path);
                    }
                    return fileops::linkKindOf(path) == EntryKind::file ? path : fs::path();
                },
                [this](const fs::path& path) { return kindAt(path) != EntryKind::none; });
        }
    }

    FlattenResult run()
    {
        if (m_dryRun) {
            say({LogKind::dryRunBanner});
        }
        if (!refuseProtectedFolders() || !settleDestination()) {
            return result();
        }
        startRecord();
        if (refuseAnotherRunHere()) {
            return result();
        }
        makeDestination();
        collect();
        report(static_cast<std::int64_t>(m_files.size()), "");
        if (m_files.empty()) {
            say({LogKind::noFiles});
            std::optional<fs::path> none;
            if (m_journal) {
                m_journal->finish({}, {}, none);
            }
            return result();
        }
        recordFolders();
        prepareTargetFolders();
        placeEach();
        sweep();
        deleteSource();
        saveLog();
        return result();
    }

private:
    // The machine's own folders, the home folder and the places of records are never worked in.
    bool refuseProtectedFolders()
    {
        auto refusal = folderRefusal(m_options.sourcePath, FolderRole::source);
        if (!refusal && m_options.destPath) {
            refusal = folderRefusal(*m_options.destPath, FolderRole::destination);
        }
        if (!refusal) {
            return true;
        }
        say({LogKind::refused, {}, {}, std::move(*refusal)});
        m_counts.errors = 1;
        return false;
    }

    // Refuses a destination inside the source, judged by the folders the paths reach (a link or
    // a bind mount may lead back into the source); an alias of the source is the source.
    bool settleDestination()
    {
        const detail::FolderPlace place = detail::placeOf(m_dest, m_root);
        if (place == detail::FolderPlace::insideSource) {
            say({LogKind::refused, m_dest, {}, std::string(destinationInsideSourceReason())});
            m_counts.errors = 1;
            return false;
        }
        m_sameFolder = place == detail::FolderPlace::sameFolder;
        if (m_sameFolder) {
            m_dest = m_root; // one text for the one folder, so files already in place are seen as such
        }
        m_logs.setFileFolders(m_root, m_dest);
        m_context.dest = m_dest;
        m_deletingSource = m_options.deleteSource && !m_sameFolder;
        // Folders a move may empty, or a deleted source may take with it, are made again by undo.
        m_recordingFolders = !m_dryRun && (m_moving || m_deletingSource);
        return true;
    }

    // The run's record is on disk before anything is touched; without one the run does nothing.
    void startRecord()
    {
        if (m_dryRun) {
            return;
        }
        const fs::path root = canonicalPath(m_root);
        const fs::path dest = canonicalPath(m_dest);
        if (auto ec = detail::UndoJournal::start(m_options.mode, root, dest, m_journal, m_options.organizeByCategory)) {
            throw FlattenError("Could not keep an undo record in \"" + displayText(FlattenService::undoLogDir()) +
                               "\" (" + fileops::describe(ec) + "); nothing was changed.");
        }
        m_log = std::make_unique<detail::UndoLogWriter>(m_journal->logPath(),
                                                        detail::encodeUndoLogHead(m_options.mode, root, dest));
    }

    // Two runs in one folder would take each other's files for their own: the second is refused.
    // Asked once this run's journal is there, so of two that start together neither misses the other.
    bool refuseAnotherRunHere()
    {
        if (!m_journal || !detail::anotherRunOverlaps(m_root, m_dest, m_journal->path())) {
            return false;
        }
        std::optional<fs::path> none;
        m_journal->finish({}, {}, none);
        m_journal.reset();
        say({LogKind::refused, m_root, {}, std::string(anotherRunReason())});
        m_counts.errors = 1;
        return true;
    }

    void makeDestination()
    {
        if (m_dryRun || fileops::kindOf(m_dest) == EntryKind::directory) {
            return;
        }
        if (auto ec = fileops::createDirectories(m_dest)) {
            std::optional<fs::path> none;
            m_journal->finish({}, {}, none);
            throw FlattenError("Could not create destination folder \"" + displayText(m_dest) +
                               "\": " + fileops::describe(ec));
        }
    }

    // The chosen files below the source, each once, in the order of collection.
    void collect()
    {
        // The chosen paths in their canonical form, for lookup. A window may hand over a million:
        // a path already canonical is looked up where it is, not copied. Hashed, since paths
        // below one folder share long beginnings that make sorting and searching slow.
        std::deque<fs::path::string_type> recast;
        std::unordered_set<PathView> wanted;
        wanted.reserve(m_options.selectedPaths.size());
        for (const auto& selected : m_options.selectedPaths) {
#ifdef _WIN32
            fs::path::string_type canonical = canonicalPath(selected).native();
#else
            // An absolute path's canonical text, without making a path object of it twice over.
            fs::path::string_type canonical = selected.starts_with('/') ? canonicalText(selected, PathStyle::posix)
                                                                        : canonicalPath(selected).native();
#endif
            wanted.insert(canonical == selected ? selected : recast.emplace_back(std::move(canonical)));
        }
        Collected collected = collectFiles(m_root, m_deletingSource && !m_dryRun ? &m_sourceRecord.listed : nullptr,
                                           m_recordingFolders ? &m_folderRecords : nullptr);
        m_files = std::move(collected.files);
        m_folders = std::move(collected.folders);
        if (!m_options.allFiles) {
            m_files.keepOnly([&](const fileops::PathText& file) {
#ifdef _WIN32
                return wanted.contains(PathView(canonicalPath(file).native()));
#else
                // Listed below the canonical root, a path is canonical already: names are never "." or "..".
                return wanted.contains(PathView(file));
#endif
            });
        }
        m_files.reorder(detail::listOrderOf(m_files));
        m_files.shrinkToFit();
        if (!m_dryRun && !m_options.keepFolderNames) {
            m_nameTakenEarlier = detail::namesTakenEarlier(m_files);
        }
        m_recordFoldersLeftOut = collected.recordFolders;
        if (m_recordFoldersLeftOut > 0) {
            say({LogKind::recordFoldersLeftOut, {}, {}, {}, static_cast<std::int64_t>(m_recordFoldersLeftOut)});
        }
        // A folder that cannot be read hides files: each one is an error of the run.
        m_counts.errors += static_cast<std::int64_t>(collected.readErrors.size());
        for (LineFacts& unreadable : collected.readErrors) {
            say(std::move(unreadable));
        }
    }

    void recordFolders()
    {
        if (!m_journal || !m_recordingFolders) {
            return;
        }
        if (const auto stamp = fileops::stampOf(m_root)) {
            m_folderRecords.insert(m_folderRecords.begin(), {m_root.native(), stamp->mode, stamp->mtime, false});
        }
        std::string lines;
        for (const auto& folder : m_folderRecords) {
            lines += detail::encodeJournalFolder(folder);
        }
        m_recordError = m_journal->append(lines);
    }

    // The destination itself, or one folder per category. A category folder that is a link is
    // refused when a file goes there, never resolved; one that is the source by another path
    // takes the source's text.
    void prepareTargetFolders()
    {
        if (m_options.organizeByCategory) {
            for (const Category category : allCategories) {
                m_targetFolders.push_back(m_dest / pathFromUtf8(categoryName(category)));
            }
        } else {
            m_targetFolders.push_back(m_dest);
        }
        for (auto& folder : m_targetFolders) {
            const bool link = folder != m_dest && fileops::linkKindOf(folder) == EntryKind::symlink;
            const detail::FolderPlace place =
                m_sameFolder || link ? detail::FolderPlace::sameFolder : detail::placeOf(folder, m_root);
            if (place == detail::FolderPlace::sameFolder && !m_sameFolder && !link) {
                folder = m_root;
            }
            m_targetInsideSource.push_back(place != detail::FolderPlace::elsewhere);
        }
        m_openTargetFolders.resize(m_targetFolders.size());
        m_targetFolderReady.resize(m_targetFolders.size());
    }

    void placeEach()
    {
        const detail::PlacingRecord record{
            [this](const fs::path& temporary) { return m_journal->append(detail::encodeJournalPart(temporary)); },
            [this](const std::optional<fileops::Identity>& identity) {
                return m_journal->append(detail::encodeJournalReplacing(identity));
            },
            [this](const fs::path& trashed, const std::optional<fileops::Identity>& identity) {
                return m_journal->append(detail::encodeJournalReplaced(trashed, identity));
            },
            [this] { m_journal->syncIfDue(); }};
        const std::int64_t total = static_cast<std::int64_t>(m_files.size());
        m_details.total = total;
        if (m_journal) {
            // Goes out with the first entry: a run that dies can then say how far it got.
            m_journal->appendWithNext(detail::encodeJournalTotal(total));
        }
        for (std::size_t index = 0; index < m_files.size(); ++index) {
            if (m_recordError) {
                // Nothing is touched that the record could not hold.
                recordFailed();
                break;
            }
            if (m_options.stop && m_options.stop->requested()) {
                say({LogKind::cancelled});
                m_cancelled = true;
                break;
            }
            // Most files take the way that makes no path object; the others are taken apart.
            m_files.copyTo(index, m_fileText);
            const fileops::EntryName fileName = fileops::nameAtEndOf(m_fileText);
            const std::string& nameText = shownName({fileName, m_fileText.c_str() + m_fileText.size()});
            std::optional<Outcome> placed = placeUnderItsName(index, fileName, nameText);
            if (!placed) {
                const fs::path file(m_fileText);
                placed = placeOne(file, file.filename(), index, nameText, record);
            }
            Outcome& outcome = *placed;
            if (outcome.kind == Outcome::unrecorded) {
                recordFailed();
                break;
            }
            if (outcome.kind == Outcome::stopped) {
                say({LogKind::cancelled});
                m_cancelled = true;
                break;
            }
            note(outcome, m_fileText);
            m_targetText = std::move(outcome.finalPath); // its memory serves the next file
            ++m_counts.handled;
            report(total, nameText);
        }
    }

    // The name of the file as its line and the progress show it, its memory kept for the next;
    // `name` is the end of the path's text, so its length is known without looking for its end.
    const std::string& shownName(std::basic_string_view<fs::path::value_type> name)
    {
#ifdef _WIN32
        m_nameText = displayText(fs::path(name));
#else
        const std::string_view bytes = name;
        if (detail::isValidUtf8(bytes)) {
            m_nameText.assign(bytes);
        } else {
            m_nameText = detail::replaceInvalidUtf8(bytes);
        }
#endif
        return m_nameText;
    }

    void recordFailed()
    {
        say({LogKind::recordNotSaved, {}, {}, fileops::describe(m_recordError)});
        ++m_counts.errors;
    }

    // Works out the final path of one file and puts it there (or, in a dry run, says what would).
    Outcome placeOne(const fs::path& file, const fs::path& fileName, std::size_t index, const std::string& nameText,
                     const detail::PlacingRecord& record)
    {
        const std::size_t folderIndex = targetFolderOf(nameText);
        const fs::path& targetFolder = m_targetFolders[folderIndex];
        if (liesDirectlyIn(file.native(), targetFolder)) {
            return {};
        }

        const fs::path name =
            m_options.keepFolderNames ? fs::path(detail::nameWithFolders(m_files.rest(index))) : fileName;
        fs::path target = targetFolder / name;
        const bool taken = kindAt(target) != EntryKind::none;
        if (taken && m_identical) {
            const bool numbered = m_options.conflictStrategy == ConflictStrategy::autoRename;
            if (auto twin = m_identical->find(file, target, numbered)) {
                return setAsideIdentical(file, *twin);
            }
        }
        const ClashAction action = clashAction(m_options.conflictStrategy, taken);
        if (action == ClashAction::skip) {
            if (m_deletingSource && !m_dryRun) {
                m_sourceRecord.copies.emplace(file.native(), target.native());
            }
            return {Outcome::skipped, {}, target};
        }
        // The final path is the target itself unless it takes a new name: no copy of it is made.
        fs::path renamedPath;
        const bool renaming = action == ClashAction::placeRenamed;
        if (renaming) {
            const auto ec = m_namer.uniqueDest(targetFolder, name, renamedPath,
                                               [this](const fs::path& path) { return kindAt(path); });
            if (ec) {
                return {Outcome::failed, ec, target};
            }
        }
        fs::path& finalPath = renaming ? renamedPath : target;
        const bool overwriting = action == ClashAction::replace;
        if (m_dryRun) {
            Outcome simulated = simulate(file, targetFolder, target, finalPath, overwriting);
            if (m_identical && simulated.kind == Outcome::simulated) {
                m_identical->placed(target, finalPath);
            }
            return simulated;
        }
        if (auto ec = readyTargetFolder(folderIndex)) {
            return {Outcome::failed, ec, finalPath};
        }

        // Only a plain file is ever replaced, and it goes to the trash; anything else at the final
        // path (a folder, a link) makes the file fail.
        const bool replace = overwriting && fileops::linkKindOf(finalPath) == EntryKind::file;
        // The entry reaches the record before the file is touched; a copy's temporary name goes
        // with it, in the same write.
        const fs::path temporary = m_moving ? fs::path() : fileops::temporarySiblingOf(finalPath);
        if ((m_recordError = m_journal->append(detail::encodeJournalEntry(file, finalPath, temporary)))) {
            return {Outcome::unrecorded, m_recordError, {}};
        }
        detail::ReplacedFile replaced;
        const std::error_code ec =
            detail::placeFile(file, finalPath, m_moving, replace ? &replaced : nullptr,
                              m_options.stop ? m_options.stop->nowFlag() : nullptr, record, temporary);
        // Which file now stands at the final path, so that undo takes back that one and no other.
        detail::PlacedFacts facts =
            detail::PlacedFacts::of(ec ? std::nullopt : fileops::versionOf(finalPath), /*copy=*/!m_moving);
        m_journal->appendWithNext(detail::encodeJournalOutcome(!ec, facts));
        if (ec == std::errc::operation_canceled) {
            return {Outcome::stopped, ec, {}};
        }
        if (ec) {
            return {Outcome::failed, ec, finalPath};
        }

        const bool renamed = renaming && finalPath != target;
        if (renamed) {
            m_namer.claimLast();
            ++m_details.renamed;
        }
        if (replace) {
            ++m_details.replaced;
        }
        if (!replaced.trashed.empty()) {
            facts.replacedIdentity = replaced.identity;
        }
        m_entryText.clear();
        detail::appendLogEntry(m_entryText, m_options.mode, file.native(), finalPath.native(),
                               replaced.trashed.native(), facts);
        return placed(file.native(), target.native(), fileops::PathText(finalPath.native()), folderIndex, renamed,
                      replace, replaced.trashed.native());
    }

    // Which of m_targetFolders a file of this name goes to.
    std::size_t targetFolderOf(const std::string& nameText) const
    {
        return m_options.organizeByCategory ? static_cast<std::size_t>(fileCategory(nameText)) : 0;
    }

    // A file (m_fileText, its name `fileName`) placed under its own name, which is free for most:
    // the rename (or the naming of the whole copy), which never replaces anything, is itself the
    // look at the target, and names within open folders spare the system the walk of both paths.
    // It works on the paths' texts: a million files' worth of path objects is most of a run's own
    // work. Nothing when the name is taken, or a rename would cross file systems: the file then
    // takes the full way (placeOne), under a fresh entry (this one is withdrawn). A name an earlier
    // file of the run took goes that way at once, and so does a file already in place.
    std::optional<Outcome> placeUnderItsName(std::size_t index, fileops::EntryName fileName,
                                             const std::string& nameText)
    {
        if (m_dryRun || (m_moving && m_renamesCrossDevices) ||
            (index < m_nameTakenEarlier.size() && m_nameTakenEarlier[index])) {
            return std::nullopt;
        }
        const std::size_t folderIndex = targetFolderOf(nameText);
        const fs::path& targetFolder = m_targetFolders[folderIndex];
        // A target folder that cannot be used (a link, a file in its place) is told by the full
        // way, in the order the dry run tells it too.
        if (liesDirectlyIn(m_fileText, targetFolder) || readyTargetFolder(folderIndex)) {
            return std::nullopt;
        }
        const fileops::OpenFolder* from = m_sourceFolder.holding(m_fileText);
        fileops::OpenFolder& to = m_openTargetFolders[folderIndex];
        if (!from || (!to.isOpen() && to.open(targetFolder))) {
            return std::nullopt;
        }
        // The target's text, joined as operator/ joins a folder and a name.
        m_targetText.assign(targetFolder.native());
        if (!m_targetText.empty() && !isSeparator(m_targetText.back())) {
            m_targetText += fs::path::preferred_separator;
        }
        const std::size_t nameStart = m_targetText.size();
        if (m_options.keepFolderNames) {
            m_targetText += detail::nameWithFolders(m_files.rest(index));
        } else {
            m_targetText += fileName;
        }
        const fileops::EntryName targetName = m_targetText.c_str() + nameStart;

        // A copy's temporary name goes on the record with its entry, for a system that needs one.
        const fs::path temporary = m_moving ? fs::path() : fileops::temporarySiblingOf(fs::path(m_targetText));
        m_lineText.clear();
        const bool plainEntry = detail::appendJournalEntry(m_lineText, m_fileText, m_targetText, temporary.native());
        if ((m_recordError = m_journal->append(m_lineText))) {
            return Outcome{Outcome::unrecorded, m_recordError, {}};
        }
        std::optional<fileops::Version> placedVersion;
        const std::error_code ec = m_moving ? fileops::renameNoReplace(*from, fileName, to, targetName)
                                            : fileops::copyFile(
                                                  *from, fs::path(fileName), to, fs::path(targetName),
                                                  m_options.stop ? m_options.stop->nowFlag() : nullptr, temporary,
                                                  [this] { m_journal->syncIfDue(); }, placedVersion);
        if (ec) {
            journalOutcome(false, {});
            if (ec == std::errc::cross_device_link) {
                m_renamesCrossDevices = true;
            }
            if (ec == std::errc::file_exists || ec == std::errc::cross_device_link) {
                return std::nullopt;
            }
            if (ec == std::errc::operation_canceled) {
                return Outcome{Outcome::stopped, ec, {}};
            }
            return Outcome{Outcome::failed, ec, m_targetText};
        }
        if (m_moving) {
            placedVersion = fileops::versionOf(to, targetName);
        }
        // The paths and the facts are written once, for the record and the log alike.
        m_factsText.clear();
        detail::appendFacts(m_factsText, detail::PlacedFacts::of(placedVersion, /*copy=*/!m_moving));
        m_entryText.clear();
        if (plainEntry) {
            detail::appendLogEntryAfter(m_entryText, m_lineText, m_options.mode, m_factsText);
        } else {
            detail::appendLogEntry(m_entryText, m_options.mode, m_fileText, m_targetText, m_factsText);
        }
        m_lineText.clear();
        detail::appendJournalDone(m_lineText, m_factsText);
        m_journal->appendWithNext(m_lineText);
        // The target is the final path: it moves into the outcome, as nothing else needs it now.
        return placed(m_fileText, m_targetText, std::move(m_targetText), folderIndex, /*renamed=*/false,
                      /*replacing=*/false, {});
    }

    // A file's outcome on the record, written with the next entry.
    void journalOutcome(bool done, const detail::PlacedFacts& facts)
    {
        m_lineText.clear();
        detail::appendJournalOutcome(m_lineText, done, facts);
        m_journal->appendWithNext(m_lineText);
    }

    // A file placed at `finalPath`, its entry for the finished log written in m_entryText: the
    // entry in the log, and what later files and the deletion of the source need to know of it.
    // `finalPath` moves into the outcome last, so it may be `target` itself.
    Outcome placed(PathView file, PathView target, fileops::PathText&& finalPath, std::size_t folderIndex, bool renamed,
                   bool replacing, fileops::PathText replacedInTrash)
    {
        if (m_targetInsideSource[folderIndex]) {
            m_placedInsideSource = true;
        }
        m_log->add(m_entryText);
        if (m_deletingSource && !m_moving) {
            m_sourceRecord.copies.emplace(file, finalPath);
        }
        if (m_identical) {
            m_identical->placed(fs::path(target), fs::path(finalPath));
        }
        // A replaced file is said, where it went too, so the log hides nothing the run did.
        return {Outcome::placed, {}, std::move(finalPath), renamed, replacing, std::move(replacedInTrash)};
    }

    // A file whose bytes stand at its target already (at `twin`) is not placed again. A copy run
    // leaves it out; a move sends it to the trash, told to the record first, so the source can
    // still be swept and undo brings it back.
    Outcome setAsideIdentical(const fs::path& file, const fs::path& twin)
    {
        if (m_dryRun) {
            if (m_moving) {
                m_simulated.takeAway(file);
            }
            return {Outcome::identical, {}, twin};
        }
        if (!m_moving) {
            if (m_deletingSource) {
                m_sourceRecord.copies.emplace(file.native(), twin.native());
            }
            return {Outcome::identical, {}, twin};
        }
        const auto version = fileops::versionOf(file);
        detail::PlacedFacts facts;
        if (version) {
            facts.identity = version->identity;
            facts.btime = version->btime;
        }
        if ((m_recordError = m_journal->append(detail::encodeJournalIdentical(file, twin, facts.identity)))) {
            return {Outcome::unrecorded, m_recordError, {}};
        }
        fs::path trashed;
        if (auto ec = fileops::moveToTrash(file, trashed)) {
            m_journal->appendWithNext(detail::encodeJournalOutcome(false, {}));
            return {Outcome::failed, ec, twin};
        }
        m_journal->appendWithNext(detail::encodeJournalIdenticalTrashed(trashed, facts.identity));
        m_entryText.clear();
        detail::appendLogEntry(m_entryText, m_options.mode, file.native(), trashed.native(), {}, facts, twin.native());
        m_log->add(m_entryText);
        ++m_identicalInTrash;
        return {Outcome::identical, {}, twin};
    }

    // What stands at `path` as the run sees it: in a dry run, as the run it predicts would have
    // left it by now.
    EntryKind kindAt(const fs::path& path) const
    {
        return m_dryRun ? m_simulated.kindOf(path) : fileops::kindOf(path);
    }

    // A dry run's file: the line of what the run would do, and the folders as it would leave them,
    // so the next file meets the same clashes. A target the run could not use fails as it would.
    Outcome simulate(const fs::path& file, const fs::path& targetFolder, const fs::path& target,
                     const fs::path& finalPath, bool overwriting)
    {
        if (targetFolder != m_dest && fileops::linkKindOf(targetFolder) == EntryKind::symlink) {
            return {Outcome::failed, make_error_code(EngineErrc::linkInTheWay), finalPath};
        }
        if (const EntryKind folder = kindAt(targetFolder);
            folder != EntryKind::none && folder != EntryKind::directory) {
            return {Outcome::failed, std::make_error_code(std::errc::not_a_directory), finalPath};
        }
        if (overwriting && !m_simulated.isPlainFile(finalPath)) {
            return {Outcome::failed, std::make_error_code(std::errc::file_exists), finalPath};
        }
        m_simulated.place(file, finalPath, m_moving);
        if (finalPath != target) {
            m_namer.claimLast();
            ++m_details.renamed;
        }
        if (overwriting) {
            ++m_details.replaced;
        }
        return {Outcome::simulated, {}, finalPath, finalPath != target, overwriting, {}};
    }

    // Creates target folder `folderIndex` on its first use; a category folder that is a link is
    // never followed, wherever it leads.
    std::error_code readyTargetFolder(std::size_t folderIndex)
    {
        if (m_targetFolderReady[folderIndex]) {
            return {};
        }
        const fs::path& folder = m_targetFolders[folderIndex];
        if (folder != m_dest && fileops::linkKindOf(folder) == EntryKind::symlink) {
            return make_error_code(EngineErrc::linkInTheWay);
        }
        if (fileops::kindOf(folder) != EntryKind::directory) {
            if (auto ec = fileops::createDirectories(folder)) {
                return ec;
            }
        }
        m_targetFolderReady[folderIndex] = true;
        if (isWithin(folder, m_root)) {
            m_folders.push_back(folder.native());
        }
        return {};
    }

    // The one place where an outcome becomes the run's line and count.
    void note(const Outcome& outcome, PathView file)
    {
        switch (outcome.kind) {
        case Outcome::inPlace:
            ++m_details.alreadyInPlace;
            return;
        case Outcome::stopped:
        case Outcome::unrecorded:
            return;
        case Outcome::skipped:
            sayAbout(LogKind::skippedDuplicate, file, outcome.finalPath);
            ++m_counts.skipped;
            return;
        case Outcome::identical:
            sayAbout(LogKind::skippedIdentical, file, outcome.finalPath);
            ++m_details.identical;
            return;
        case Outcome::simulated:
            sayAbout(outcome.replacing ? LogKind::wouldReplace
                     : outcome.renamed ? LogKind::wouldRename
                                       : LogKind::wouldPlace,
                     file, outcome.finalPath);
            ++m_counts.processed;
            return;
        case Outcome::placed:
            sayAbout(outcome.renamed ? LogKind::renamed : LogKind::placed, file, outcome.finalPath);
            if (outcome.replacing) {
                say({outcome.replacedInTrash.empty() ? LogKind::replacedGone : LogKind::replaced, outcome.finalPath,
                     fs::path(outcome.replacedInTrash)});
            }
            ++m_counts.processed;
            return;
        case Outcome::failed:
            sayAbout(LogKind::failed, file, outcome.finalPath, fileops::describe(outcome.error));
            ++m_counts.errors;
            return;
        }
    }

    void sweep()
    {
        if (!m_moving || !m_sameFolder) {
            return;
        }
        if (m_journal) {
            m_journal->sync(); // the record of the last files must not wait for the whole sweep
        }
        std::vector<bool> removedAt;
        const int removed = removeEmptyDirs(
            m_folders, [this](LineFacts facts) { say(std::move(facts)); }, m_dryRun ? &m_simulated : nullptr,
            &removedAt);
        // The records name folders of the walk in its order, as the list of folders does (the
        // source folder, first among the records, is not in it): each is found by going on
        // from where the one before it was.
        std::size_t from = 0;
        for (auto& folder : m_folderRecords) {
            std::size_t at = from;
            while (at < m_folders.size() && m_folders[at] != folder.path) {
                ++at;
            }
            folder.removed = at < m_folders.size() && removedAt[at];
            if (at < m_folders.size()) {
                from = at + 1;
            }
        }
        m_folders = {}; // a folder's path each: not kept through the end of the run
        m_details.foldersRemoved = removed;
        if (removed > 0) {
            say({m_dryRun ? LogKind::wouldRemoveFolders : LogKind::foldersRemoved, {}, {}, {}, removed});
        }
    }

    // An error (an unreadable folder among them) or a cancel leaves files the run never reached
    // in the source folder: it is kept then.
    void deleteSource()
    {
        if (!m_deletingSource || m_counts.errors > 0 || m_cancelled) {
            return;
        }
        if (m_recordFoldersLeftOut > 0) {
            // They would go with it: the trash parted from its records, the undo logs out of reach.
            say({LogKind::sourceNotDeleted,
                 m_root,
                 {},
                 "it holds undo logs or a trash, which are never part of a run"});
        } else if (m_placedInsideSource) {
            // The destination's category folder is the source folder itself: deleting it would
            // delete the files just put there.
            say({LogKind::sourceNotDeleted, m_root, {}, "files of this run were placed inside it"});
        } else if (m_dryRun) {
            say({LogKind::wouldDeleteSource, m_root});
            m_details.sourceDeleted = true;
        } else {
            detail::SourceDeletion deletion = detail::deleteSourceFolder(m_root, m_sourceRecord);
            m_details.sourceDeleted = !deletion.keptBecause;
            m_details.sourceInTrash = deletion.trashed;
            if (deletion.keptBecause) {
                say({LogKind::sourceNotDeleted, m_root, {}, std::move(*deletion.keptBecause)});
            } else {
                say({LogKind::sourceDeleted, m_root, deletion.trashed});
            }
            if (!deletion.trashed.empty()) {
                say({LogKind::sourceInTrash, m_root, deletion.trashed});
            }
            if (!deletion.trashed.empty()) {
                // Undo brings it back from there, as it was, before the files go back into it.
                m_trashedSource = {std::move(deletion.trashed), m_root, deletion.identity};
                if (m_journal) {
                    m_journal->append(detail::encodeJournalSourceTrashed(m_trashedSource));
                }
            }
        }
    }

    void saveLog()
    {
        if (!m_journal) {
            return;
        }
        std::function<std::error_code()> prepareLog;
        std::function<std::error_code()> commitLog;
        // A run that trashed its source leaves something to undo even when it placed no file.
        if (!m_log->empty() || !m_trashedSource.trashed.empty()) {
            prepareLog = [this] {
                detail::RunFacts facts;
                facts.byCategory = m_options.organizeByCategory;
                facts.placed = static_cast<std::int64_t>(m_log->count()) - m_identicalInTrash;
                facts.identical = m_identicalInTrash;
                return m_log->prepare(detail::encodeUndoLogTail(canonicalPath(m_root), canonicalPath(m_dest),
                                                                m_folderRecords, m_trashedSource, facts));
            };
            commitLog = [this] { return m_log->commit(); };
        }
        if (auto ec = m_journal->finish(prepareLog, commitLog, m_undoLogPath)) {
            say({LogKind::recordNotSaved, {}, {}, fileops::describe(ec)});
        }
    }

    void report(std::int64_t total, const std::string& name)
    {
        if (m_onProgress) {
            m_onProgress(FlattenProgress(m_counts.handled, total, name));
        }
    }

    void say(const LineFacts& facts)
    {
        addLine(m_logs, facts, m_context);
    }
    // A file's line, its paths handed over as they are: there is one for each file of the run.
    void sayAbout(LogKind kind, PathView file, PathView target, const std::string& error = {})
    {
        addLine(m_logs, kind, file, target, error, m_context);
    }

    FlattenResult result()
    {
        m_details.cancelled = m_cancelled;
        return FlattenResult(m_counts.processed, m_counts.skipped, m_counts.errors, std::move(m_undoLogPath),
                             std::move(m_logs), std::move(m_details));
    }

    const FlattenOptions& m_options;
    const ProgressCallback& m_onProgress;
    // Spelled as the user gave them, normalised: what the system is handed and the lines show. The
    // log records their canonical forms, which on Windows are lower-cased.
    const fs::path m_root;
    fs::path m_dest;
    const bool m_dryRun;
    const bool m_moving;
    RunContext m_context{m_options.mode, m_root, m_dest};
    bool m_sameFolder = false;
    bool m_deletingSource = false;
    bool m_recordingFolders = false;
    bool m_cancelled = false;
    bool m_placedInsideSource = false;
    std::size_t m_recordFoldersLeftOut = 0;

    LogLines m_logs;
    Counts m_counts;
    RunDetails m_details;
    detail::PathList m_files;
    std::vector<fileops::PathText> m_folders; ///< below the source, for the sweep
    std::vector<fs::path> m_targetFolders;
    std::vector<bool> m_targetInsideSource;
    std::vector<fileops::OpenFolder> m_openTargetFolders; ///< beside m_targetFolders, opened on first use
    std::vector<bool> m_targetFolderReady;                ///< beside m_targetFolders: made or found a folder
    fileops::RecentFolder m_sourceFolder;                 ///< the folder of the last file placed
    bool m_renamesCrossDevices = false;                   ///< a rename met another file system: no more tries
    std::vector<bool> m_nameTakenEarlier;                 ///< by file: an earlier file has its name
    detail::UniqueNamer m_namer;
    detail::SimulatedTree m_simulated;                   ///< a dry run's picture of the folders as the run leaves them
    std::unique_ptr<detail::IdenticalFiles> m_identical; ///< with skipIdentical: the twins of taken names
    std::int64_t m_identicalInTrash = 0;                 ///< entries of files sent to the trash as identical

    std::unique_ptr<detail::UndoJournal> m_journal;
    std::error_code m_recordError;
    std::unique_ptr<detail::UndoLogWriter> m_log; ///< the finished log, written as the run goes
    std::string m_entryText;                      ///< one entry's text, its memory reused
    // The file at hand, its target, its name as shown and a line of its record: kept from file
    // to file, so their memory is made once.
    fileops::PathText m_fileText;
    fileops::PathText m_targetText;
    std::string m_nameText;
    std::string m_lineText;
    std::string m_factsText;
    std::vector<detail::FolderRecord> m_folderRecords;
    detail::SourceFolderRecord m_sourceRecord;
    detail::TrashedSource m_trashedSource;
    std::optional<fs::path> m_undoLogPath;
};

} // namespace

FlattenResult detail::runFlatten(const FlattenOptions& options, const ProgressCallback& onProgress)
{
    return FlattenRun(options, onProgress).run();
}

} // namespace quillmere
