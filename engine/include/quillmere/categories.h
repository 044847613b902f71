#pragma once
// The fixed table that sorts file extensions into categories, and its lookup.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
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

/// The categories, in their fixed order: the five table rows, then "Others".
enum class Category : std::uint8_t { images, videos, audio, documents, archives, others };

/// Every category, in order.
inline constexpr std::array<Category, 6> allCategories = {Category::images,    Category::videos,   Category::audio,
                                                          Category::documents, Category::archives, Category::others};

/// The category's name, which is also its folder's name: "Images", ..., "Others".
std::string_view categoryName(Category category);

/// The category of a file name (a last path component, UTF-8 or raw bytes).
Category fileCategory(std::string_view fileName);
/// The category name of a file name (a last path component, UTF-8 or raw bytes).
std::string_view categoryOf(std::string_view fileName);
/// The category name of a file name given as a path component.
std::string_view categoryOf(const std::filesystem::path& fileName);

/// The extension of a name: from its last dot to the end, unless there is no dot or the
/// only candidate dot is the first character ("" then). "archive.tar.gz" -> ".gz", "photo." -> ".".
std::string_view extensionOf(std::string_view fileName);

} // namespace quillmere
