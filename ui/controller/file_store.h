#pragma once
// The file list of one scan in compact form: the engine's FolderListing (names as native bytes,
// one shared folder table) plus the search text (lower case, no accents), built once per scan, that lets a
// name filter answer over a million files within a frame or two.

#include "quillmere/folder_scan.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::ui {

/// What the file list is narrowed by: a category and a name query.
struct FileFilter {
    /// The one category that passes; nothing lets every category pass.
    std::optional<Category> category;
    /// The query in its search form (searchText); empty lets every file pass.
    std::string query;

    bool operator==(const FileFilter&) const = default;
};

/// Immutable after construction; safe to read from several threads.
class FileStore {
public:
    FileStore() = default;
    /// Takes over a listing and precomputes the lower-cased names and folder texts.
    explicit FileStore(FolderListing listing);

    /// Number of files.
    std::size_t size() const { return m_listing.files().size(); }
    /// True when the store holds no files.
    bool empty() const { return m_listing.files().empty(); }
    /// The listing as the scan produced it (sorted by the file list's key).
    const FolderListing& listing() const { return m_listing; }
    /// The compact record of file `index`.
    const ScannedFile& file(std::size_t index) const { return m_listing.files()[index]; }
    /// Full path of file `index`, lossless (the folder as given to the scan, its folder, its name).
    std::filesystem::path pathOf(std::size_t index) const { return m_listing.pathOf(file(index)); }
    /// The same as native text.
    std::filesystem::path::string_type pathTextOf(std::size_t index) const { return m_listing.pathTextOf(file(index)); }
    /// The file's name as text to show.
    QString nameText(std::size_t index) const;
    /// The file's folder relative to the scanned folder as text to show; "" for the folder itself.
    QString relativeDirText(std::size_t index) const { return m_folderTexts[file(index).folder]; }
    /// The name of file `index` in its search form (searchText), as the name filter compares it.
    std::string_view lowerName(std::size_t index) const;

    /// Indices, ascending, of the files that pass `filter`.
    std::vector<std::uint32_t> filter(const FileFilter& filter) const;
    /// The members of `candidates` (ascending indices) that pass `filter`, in the same order.
    std::vector<std::uint32_t> narrow(const FileFilter& filter, std::span<const std::uint32_t> candidates) const;

private:
    // Name offsets are kept in 32 bits from the start of their block of names: a block's names
    // stay far below 4 GiB (names are at most 65,535 characters, each at most 3 UTF-8 bytes once
    // lowered), however long the whole text grows.
    static constexpr std::size_t blockSize = 4096;

    std::vector<std::uint8_t> folderMatches(const std::string& query) const;
    std::size_t nameStart(std::size_t index) const { return m_blockStarts[index / blockSize] + m_nameStarts[index]; }

    FolderListing m_listing;
    std::string m_lowerNames;                ///< every lower-cased name followed by '\0'
    std::vector<std::uint32_t> m_nameStarts; ///< each name's offset from its block's start, plus the end
    std::vector<std::size_t> m_blockStarts;  ///< where each block of blockSize names starts in m_lowerNames
    std::vector<std::string> m_lowerFolders;
    std::vector<QString> m_folderTexts;
};

} // namespace quillmere::ui
