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

} // namespace quillmere
