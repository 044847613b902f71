#pragma once
// The listing of a source folder as the screen and the CLI show it: every plain file below the
// folder with its folder, size and category, sorted by the file list's key. Compact: one folder
// table shared by its files, names kept as the file system's own bytes.

#include "quillmere/categories.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {

/// One file of a listing.
struct ScannedFile {
    std::filesystem::path::string_type name; ///< the file's name, native and lossless
    std::int64_t size = 0;                   ///< bytes; 0 when it could not be read
    std::uint32_t folder = 0;                ///< index into FolderListing::folders()
    Category category = Category::others;
};

/// The sorted result of scanning one folder tree.
class FolderListing {
public:
    FolderListing() = default;
    FolderListing(std::filesystem::path root, std::vector<std::filesystem::path> folders,
                  std::vector<ScannedFile> files)
        : m_root(std::move(root))
        , m_folders(std::move(folders))
        , m_files(std::move(files))
    {
    }

    /// The folder as it was given to the scan.
    const std::filesystem::path& root() const { return m_root; }
    /// Folders holding files, relative to the root; the root itself is the empty path.
    const std::vector<std::filesystem::path>& folders() const { return m_folders; }
    /// The files in the file list's order.
    const std::vector<ScannedFile>& files() const { return m_files; }

    /// Full path of a file: the root joined with its folder and name.
    std::filesystem::path pathOf(const ScannedFile& file) const;
    /// The file's folder relative to the root, "" for the root itself (native syntax).
    const std::filesystem::path& relativeDirOf(const ScannedFile& file) const { return m_folders[file.folder]; }

private:
    std::filesystem::path m_root;
    std::vector<std::filesystem::path> m_folders;
    std::vector<ScannedFile> m_files;
};

/// Lists every plain file below `folder` (links are neither listed nor followed, unreadable
/// folders are passed over) and sorts by lower-cased relativeDir + "/" + name. Never throws.
FolderListing scanFolder(const std::filesystem::path& folder);

/// The file list's sort key of a file: lower-cased UTF-8 of relativeDir + "/" + name.
std::string fileSortKey(const std::filesystem::path& relativeDir, const std::filesystem::path& name);

/// Full lower-casing of UTF-8 text (invalid bytes are kept as they are).
std::string toLowerUtf8(std::string_view text);

} // namespace quillmere
