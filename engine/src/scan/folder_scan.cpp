// The listing of a source folder as the file list shows it.

#include "quillmere/folder_scan.h"

#include "quillmere/categories.h"
#include "quillmere/paths.h"

#include "platform/file_ops.h"
#include "scan/record_folders.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quillmere {

// The window keeps one record per listed file: it stays at 24 bytes wherever it is built.
static_assert(sizeof(ScannedFile) == 24);

namespace {

Category categoryOfName(NativeView name)
{
#ifdef _WIN32
    return fileCategory(displayText(fs::path(name)));
#else
    // Bytes that are not UTF-8 never form a listed extension, so the raw bytes classify as their
    // display text would.
    return fileCategory(name);
#endif
}

// True when `folder` is `relativeDir` itself or one of the folders above it.
bool holds(NativeView folder, NativeView relativeDir)
{
    return folder.empty() ||
           (relativeDir.starts_with(folder) &&
            (relativeDir.size() == folder.size() || relativeDir[folder.size()] == fs::path::preferred_separator));
}

} // namespace

std::uint32_t FolderListing::addFolder(NativeView relativeDir)
{
    return static_cast<std::uint32_t>(m_folders.add(relativeDir));
}

void FolderListing::addFile(std::uint32_t folder, NativeView name, std::int64_t size)
{
    if (name.empty() || name.size() > std::numeric_limits<std::uint16_t>::max()) {
        throw std::length_error("a file name must have 1 to 65535 characters");
    }
    ScannedFile file;
    file.nameStart = m_names.size();
    file.size = size;
    file.folder = folder;
    file.nameLength = static_cast<std::uint16_t>(name.size());
    file.category = categoryOfName(name);
    m_names.append(name);
    m_files.push_back(file);
}

void FolderListing::shrinkToFit()
{
    m_folders.shrinkToFit();
    m_names.shrink_to_fit();
    m_files.shrink_to_fit();
}

fs::path::string_type FolderListing::pathTextOf(const ScannedFile& file) const
{
    const NativeView folder = relativeDirOf(file);
    const NativeView name = nameOf(file);
    fs::path::string_type path;
    path.reserve(m_joinPrefix.size() + folder.size() + name.size() + 1);
    path += m_joinPrefix;
    if (!folder.empty()) {
        path += folder;
        path += fs::path::preferred_separator;
    }
    path += name;
    return path;
}

FolderListing scanFolder(const fs::path& folder)
{
    FolderListing listing(folder);
    listing.addFolder(NativeView());
    // The folders above the walk's place that hold files. The walk is depth first: a folder left
    // is never met again, so the folder of a file is on this path or new.
    std::vector<std::uint32_t> around{0};

    // Every path the walker hands out starts with the folder's own text and a separator.
    const std::size_t rootLength =
        folder.native().size() +
        (folder.native().empty() || folder.native().back() == fs::path::preferred_separator ? 0 : 1);
    const detail::RecordFolders records;
    fileops::walkTree(
        folder,
        [&](const fileops::WalkEntry& entry) {
            if (entry.kind != fileops::EntryKind::file) {
                if (entry.kind == fileops::EntryKind::directory && records.holdsRecords(entry)) {
                    listing.noteRecordFolderLeftOut();
                    return false;
                }
                return true;
            }
            const NativeView path = entry.path;
            const std::size_t nameStart = entry.nameOffset;
            const NativeView relativeDir =
                nameStart > rootLength ? path.substr(rootLength, nameStart - 1 - rootLength) : NativeView();
            while (!holds(listing.folder(around.back()), relativeDir)) {
                around.pop_back();
            }
            if (listing.folder(around.back()) != relativeDir) {
                around.push_back(listing.addFolder(relativeDir));
            }
            listing.addFile(around.back(), path.substr(nameStart), std::max<std::int64_t>(0, fileops::sizeOf(entry)));
            return true;
        },
        [&](const fs::path& unreadable, std::error_code ec) {
            // A folder that is gone holds nothing to miss.
            if (ec != std::errc::no_such_file_or_directory) {
                listing.noteUnreadable({unreadable, fileops::describe(ec)});
            }
        });
    listing.sortByFileKey();
    return listing;
}

std::int64_t countResizedSince(const FolderListing& listing, std::span<const std::uint32_t> files)
{
    std::int64_t resized = 0;
    for (const std::uint32_t index : files) {
        const ScannedFile& file = listing.files()[index];
        const fs::path path = listing.pathOf(file);
        if (fileops::linkKindOf(path) != fileops::EntryKind::file) {
            continue; // gone, or no longer a plain file: a run passes it over
        }
        if (const auto stamp = fileops::stampOf(path); stamp && stamp->size != file.size) {
            ++resized;
        }
    }
    return resized;
}

void FolderListing::sortByFileKey()
{
    sortInFileOrder(*this, m_files);
}

} // namespace quillmere
