#pragma once
// The fixed table that sorts file extensions into categories, and its lookup.

#include <array>
#include <span>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere {

/// One row of the category table: a category name and its lower-case extensions with the dot.
struct CategoryRow {
    std::string_view name;
    std::span<const std::string_view> extensions;
};

/// The category table, in its fixed order.
extern const std::array<CategoryRow, 5> categoryExtensions;

/// Name of the category that has no row: every other extension.
inline constexpr std::string_view otherCategory = "Others";

/// The six category names in order (the five table rows, then "Others").
inline constexpr std::array<std::string_view, 6> categoryNames = {
    "Images", "Videos", "Audio", "Documents", "Archives", "Others"};

/// Index into categoryNames of a file name's category (0..5).
int categoryIndexOf(std::string_view fileName);
/// The category name of a file name (a last path component, UTF-8 or raw bytes).
std::string_view categoryOf(std::string_view fileName);
/// The category name of a file name given as a path component.
std::string_view categoryOf(const std::filesystem::path& fileName);

/// The extension of a name: from its last dot to the end, unless there is no dot or the
/// only candidate dot is the first character ("" then). "archive.tar.gz" -> ".gz", "photo." -> ".".
std::string_view extensionOf(std::string_view fileName);

} // namespace quillmere
