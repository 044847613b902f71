#pragma once
// The file list's order: lower-cased relative folder + "/" + name, in natural order (runs of
// digits by their value, so "2" before "10"). The window's list and a run handle files in it, so
// clashing names are numbered in the order the user sees.

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere {

/// The file list's sort key of a file: lower-cased UTF-8 of relativeDir + "/" + name.
std::string fileSortKey(const std::filesystem::path& relativeDir, const std::filesystem::path& name);

/// The same key from a file's path below the source as native text, without making a path of it
/// (a run asks this of every file).
std::string fileSortKeyOf(std::basic_string_view<std::filesystem::path::value_type> relativePath);
/// The same key written into `key`, whose memory serves from file to file.
void fileSortKeyOf(std::basic_string_view<std::filesystem::path::value_type> relativePath, std::string& key);

/// The file list's order of two sort keys: natural, runs of digits compared by their value ("2"
/// before "10"), all else byte by byte; negative, 0 (only for the same key) or positive.
int compareFileSortKeys(std::string_view a, std::string_view b);

/// A file's sort key as made, or as the path it is made from where that is plain ASCII text
/// (POSIX): its letters are then lowered as it is compared, not ahead of time for every file.
struct FileSortKeyView {
    std::string_view text;   ///< the key, or the relative path of plain ASCII
    bool made = true;        ///< `text` is the key itself
    bool inNoFolder = false; ///< a path without a folder, whose key starts with "/"

    /// The view of `relativePath`'s key: the path itself where it can be, else the key made into
    /// `made` (which must outlive the view).
    static FileSortKeyView of(std::basic_string_view<std::filesystem::path::value_type> relativePath,
                              std::string& made);
};

/// compareFileSortKeys of the keys the two views stand for.
int compareFileSortKeys(const FileSortKeyView& a, const FileSortKeyView& b);

} // namespace quillmere
