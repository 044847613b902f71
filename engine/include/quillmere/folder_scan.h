#pragma once
// The listing of a source folder as the screen and the CLI show it: every plain file below the
// folder with its folder, size and category, sorted by the file list's key. Compact: a fixed
// 24-byte record per file, and every name and every folder kept back to back in one text each,
// as the file system's own bytes.

#include "quillmere/categories.h"
#include "quillmere/file_order.h"
#include "quillmere/packed_texts.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere {

/// Native path text held by a listing: bytes on POSIX, UTF-16 on Windows.
using NativeView = std::basic_string_view<std::filesystem::path::value_type>;

/// One file of a listing; its name is kept by the listing (FolderListing::nameOf).
struct ScannedFile {
    std::uint64_t nameStart = 0;  ///< where the name starts in the listing's names
    std::int64_t size = 0;        ///< bytes; 0 when it could not be read
    std::uint32_t folder = 0;     ///< index into the listing's folders
    std::uint16_t nameLength = 0; ///< the name's length in native characters
    Category category = Category::others;
};

/// A folder a scan could not read (wholly or in part): files below it may be missing.
struct UnreadableFolder {
    std::filesystem::path folder; ///< its full path
    std::string reason;           ///< why, as the system said it
};

/// The sorted result of scanning one folder tree.
class FolderListing {
public:
    FolderListing() = default;
    /// An empty listing of `root`; folders and files come by addFolder and addFile.
    explicit FolderListing(std::filesystem::path root)
        : m_root(std::move(root))
        , m_joinPrefix((m_root / std::filesystem::path()).native())
    {
    }

    /// Appends a folder relative to the root ("" for the root itself) and returns its index.
    std::uint32_t addFolder(NativeView relativeDir);
    /// Appends a file of folder `folder`, its category taken from its name; throws
    /// std::length_error for an empty name or one over 65,535 characters.
    void addFile(std::uint32_t folder, NativeView name, std::int64_t size);
    /// Puts the files in the file list's order (fileSortKey); equal keys keep the order they were added in.
    void sortByFileKey();
    /// Gives back the room kept for more folders and files, for a listing that is held on to.
    void shrinkToFit();
    /// Counts one folder of undo logs or trash that the scan did not go into.
    void noteRecordFolderLeftOut() { ++m_recordFoldersLeftOut; }
    /// Notes a folder the scan could not read.
    void noteUnreadable(UnreadableFolder folder) { m_unreadable.push_back(std::move(folder)); }

    /// The folder as it was given to the scan.
    const std::filesystem::path& root() const { return m_root; }
    /// Number of folders.
    std::size_t folderCount() const { return m_folders.size(); }
    /// Folder `index` relative to the root in native syntax; "" for the root itself.
    NativeView folder(std::uint32_t index) const { return m_folders[index]; }
    /// The files in the file list's order.
    const std::vector<ScannedFile>& files() const { return m_files; }
    /// How many folders of undo logs or trash were left out: a run never touches them.
    std::size_t recordFoldersLeftOut() const { return m_recordFoldersLeftOut; }
    /// The folders the scan could not read, in the order met.
    const std::vector<UnreadableFolder>& unreadableFolders() const { return m_unreadable; }

    /// The file's name, native and lossless.
    NativeView nameOf(const ScannedFile& file) const
    {
        return NativeView(m_names).substr(file.nameStart, file.nameLength);
    }
    /// The file's folder relative to the root, "" for the root itself (native syntax).
    NativeView relativeDirOf(const ScannedFile& file) const { return folder(file.folder); }
    /// Full path of a file: the root joined with its folder and name.
    std::filesystem::path pathOf(const ScannedFile& file) const { return pathTextOf(file); }
    /// The same as native text, built without taking the path apart.
    std::filesystem::path::string_type pathTextOf(const ScannedFile& file) const;

private:
    std::filesystem::path m_root;
    std::filesystem::path::string_type m_joinPrefix;          ///< the root as operator/ leaves it before a name
    PackedTexts<std::filesystem::path::value_type> m_folders; ///< relative to the root
    std::filesystem::path::string_type m_names;               ///< every name, back to back, in the order added
    std::vector<ScannedFile> m_files;
    std::size_t m_recordFoldersLeftOut = 0;
    std::vector<UnreadableFolder> m_unreadable;
};

/// Lists every plain file below `folder` (links are neither listed nor followed, unreadable
/// folders are passed over and noted, folders of undo logs and trash are left out) and sorts by
/// the file list's order. Never throws.
FolderListing scanFolder(const std::filesystem::path& folder);

/// How many of the listing's files at `files` (indices into files()) are still plain files but
/// of another size than listed: files changed since the listing was made. Never throws.
std::int64_t countResizedSince(const FolderListing& listing, std::span<const std::uint32_t> files);

/// Sorts `files`, the files of `listing`, in the file list's order (fileSortKey); equal keys keep
/// their order.
void sortInFileOrder(const FolderListing& listing, std::vector<ScannedFile>& files);

/// Full lower-casing of UTF-8 text (invalid bytes are kept as they are).
std::string toLowerUtf8(std::string_view text);

} // namespace quillmere
