/*
 * Finds a file's category by lowering its extension and searching a table of extension lists. The
 * row index doubles as the numeric value of Category: fileCategory casts a row to the enum and
 * categoryName casts it back.
 */
#include "quillmere/categories.h"
#include "quillmere/paths.h"

#include "scan/name_parts.h"
#include "text/text_case.h"

namespace quillmere {
namespace {

// Entries in these lists keep the dot and lower case, as fileCategory compares them exactly with a
// lowered extension.
constexpr std::string_view imageExtensions[] = {".jpg", ".jpeg", ".png", ".gif",  ".webp",
                                                ".svg", ".bmp",  ".ico", ".tiff", ".heic"};
constexpr std::string_view videoExtensions[] = {".mp4", ".mkv", ".mov", ".avi", ".webm",
                                                ".flv", ".wmv", ".m4v", ".3gp"};
constexpr std::string_view audioExtensions[] = {".mp3", ".wav", ".flac", ".aac", ".ogg", ".m4a", ".wma", ".alac"};
constexpr std::string_view documentExtensions[] = {".pdf", ".docx", ".doc", ".xlsx", ".xls", ".pptx",
                                                   ".ppt", ".txt",  ".csv", ".md",   ".rtf"};
constexpr std::string_view archiveExtensions[] = {".zip", ".rar", ".7z", ".tar", ".gz", ".bz2", ".iso", ".xz"};

} // namespace

// Rows must stand in the order of Category's values, or files get another category's name.
const std::array<CategoryRow, 5> categoryExtensions = {{
    {"Images", imageExtensions},
    {"Videos", videoExtensions},
    {"Audio", audioExtensions},
    {"Documents", documentExtensions},
    {"Archives", archiveExtensions},
}};

// The result points into `fileName` and must not outlive its text.
std::string_view extensionOf(std::string_view fileName)
{
    return fileName.substr(detail::extensionStart(fileName));
}

std::string_view categoryName(Category category)
{
    // Value 2 gives "Audio"; a value of 5 or more has no row and gives otherCategory.
    const auto row = static_cast<std::size_t>(category);
    return row < categoryExtensions.size() ? categoryExtensions[row].name : otherCategory;
}

Category fileCategory(std::string_view fileName)
{
    const std::string_view extension = extensionOf(fileName);
    // No listed extension is longer than 5 characters; anything longer is "Others" without lowering.
    if (extension.empty() || extension.size() > 16) {
        return Category::others;
    }
    // "IMG.JPG" arrives here as ".JPG", becomes ".jpg" and matches in row 0.
    const std::string lowered = detail::lowerUtf8(extension);
    for (std::size_t row = 0; row < categoryExtensions.size(); ++row) {
        for (const auto candidate : categoryExtensions[row].extensions) {
            if (candidate == lowered) {
                return static_cast<Category>(row);
            }
        }
    }
    return Category::others;
}

std::string_view categoryOf(std::string_view fileName)
{
    return categoryName(fileCategory(fileName));
}

std::string_view categoryOf(const std::filesystem::path& fileName)
{
#ifdef _WIN32
    return categoryOf(std::string_view(utf8FromPath(fileName)));
#else
    // The explicit view selects the overload above; a bare string also converts to a path, which
    // would make the call ambiguous.
    return categoryOf(std::string_view(fileName.native()));
#endif
}

} // namespace quillmere
