#include "run/source_deletion.h"

#include "quillmere/paths.h"

#include "platform/file_ops.h"
#include "platform/trash.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

using fileops::EntryKind;

SourceDeletion kept(std::string reason)
{
    return {std::move(reason), {}, {}};
}

// What is in the source folder now, as the run's last look before deleting it.
struct Remains {
    std::vector<std::pair<fs::path::string_type, EntryKind>> entries;
    std::size_t appeared = 0;
    std::optional<std::string> unreadable;
};

Remains lookAgain(const fs::path& root, const SourceFolderRecord& record)
{
    Remains remains;
    fileops::walkTree(
        root,
        [&](const fileops::WalkEntry& entry) {
            if (!record.listed.contains(entry.path)) {
                ++remains.appeared;
            }
            remains.entries.emplace_back(entry.path, entry.kind);
            return true;
        },
        [&](const fs::path& folder, std::error_code ec) {
            if (!remains.unreadable) {
                remains.unreadable = "\"" + displayText(folder) + "\" cannot be read (" + fileops::describe(ec) + ")";
            }
        });
    return remains;
}

// Files (and links, devices, ...) in the folder that have no identical copy placed by the run.
std::size_t countUnplaced(const Remains& remains, const SourceFolderRecord& record)
{
    std::size_t unplaced = 0;
    for (const auto& [path, kind] : remains.entries) {
        if (kind == EntryKind::directory) {
            continue;
        }
        const auto copy = record.copies.find(path);
        std::error_code ec;
        if (kind != EntryKind::file || copy == record.copies.end() ||
            !fileops::sameContents(fs::path(path), fs::path(copy->second), ec) || ec) {
            ++unplaced;
        }
    }
    return unplaced;
}

// Deletes one by one only what the last look found: its files (each has an identical copy at the
// destination), then its folders as empty folders, deepest first, and the folder itself. Whatever
// appeared since keeps the folder that holds it, and so the source folder, instead of being
// deleted unseen.
std::error_code deleteWhatWasSeen(const fs::path& folder, const Remains& remains)
{
    std::error_code first;
    std::vector<const fs::path::string_type*> folders;
    for (const auto& [path, kind] : remains.entries) {
        if (kind == EntryKind::directory) {
            folders.push_back(&path);
        } else if (auto ec = fileops::removeFile(fs::path(path)); ec && ec != std::errc::no_such_file_or_directory) {
            first = first ? first : ec;
        }
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto* a, const auto* b) { return a->size() > b->size(); });
    for (const auto* path : folders) {
        if (auto ec = fileops::removeEmptyDirectory(fs::path(*path));
            ec && ec != std::errc::no_such_file_or_directory) {
            first = first ? first : ec;
        }
    }
    if (auto ec = fileops::removeEmptyDirectory(folder)) {
        first = first ? first : ec;
    }
    return first;
}

} // namespace

SourceDeletion deleteSourceFolder(const fs::path& root, const SourceFolderRecord& record)
{
    const Remains remains = lookAgain(root, record);
    if (remains.unreadable) {
        return kept("part of it cannot be read: " + *remains.unreadable);
    }
    if (remains.appeared > 0) {
        return kept(std::to_string(remains.appeared) + " item(s) appeared in it while the run was going");
    }

    // A source chosen through a link: the folder it leads to is the one to delete.
    fs::path folder;
    if (const std::error_code resolveError = fileops::resolvedPath(root, folder)) {
        return kept(fileops::describe(resolveError));
    }
    SourceDeletion deleted{std::nullopt, {}, fileops::identityOf(folder)};
    const std::error_code trashError = fileops::moveToTrash(folder, deleted.trashed);
    if (!trashError) {
        return deleted;
    }
    deleted.trashed.clear();

    // No trash: deleting for good loses nothing only if all that is left exists at the destination.
    if (const std::size_t unplaced = countUnplaced(remains, record); unplaced > 0) {
        return kept("it cannot go to the trash (" + fileops::describe(trashError) + ") and it still holds " +
                    std::to_string(unplaced) + " file(s) that this run did not place");
    }
    if (auto ec = deleteWhatWasSeen(folder, remains)) {
        return kept(ec == std::errc::directory_not_empty || ec == std::errc::file_exists
                        ? "something appeared in it while it was being deleted, and stays there"
                        : fileops::describe(ec));
    }
    return deleted;
}

} // namespace quillmere::detail
