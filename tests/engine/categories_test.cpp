// The category table, the extension rule and the textual names of the record enumerations.

#include "quillmere/categories.h"
#include "quillmere/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quillmere;

// Pins down how file names are sorted into categories and how the record enumerations read as
// text. A hand-written copy of the table is compared row by row with the library's, and then each
// extension in it is sent through the lookup in lower and upper case. Single names with awkward
// dots, letter case or bytes go through a parameterised test, and the last tests fix enumeration
// names and numbers.
struct ExpectedRow {
    std::string name;
    std::vector<std::string> extensions;
};

// Written out by hand and not derived from the library, so an accidental change there shows up.
// Order counts: a row's index is also used for categoryExtensions and allCategories. "Others" has
// no row because it is what remains when no extension matches.
const std::vector<ExpectedRow> expectedTable = {
    {"Images", {".jpg", ".jpeg", ".png", ".gif", ".webp", ".svg", ".bmp", ".ico", ".tiff", ".heic"}},
    {"Videos", {".mp4", ".mkv", ".mov", ".avi", ".webm", ".flv", ".wmv", ".m4v", ".3gp"}},
    {"Audio", {".mp3", ".wav", ".flac", ".aac", ".ogg", ".m4a", ".wma", ".alac"}},
    {"Documents", {".pdf", ".docx", ".doc", ".xlsx", ".xls", ".pptx", ".ppt", ".txt", ".csv", ".md", ".rtf"}},
    {"Archives", {".zip", ".rar", ".7z", ".tar", ".gz", ".bz2", ".iso", ".xz"}},
};

// Changes ASCII letters only and does not depend on the locale. Dots and digits pass through, so
// ".7z" becomes ".7Z".
std::string upper(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

TEST(CategoryTable, RowsAndExtensionsAreExactlyTheFixedTableInOrder)
{
    // An assertion that ends the test, because the loop uses the expected size to index the
    // library's table and would read past its end if that were shorter.
    ASSERT_EQ(categoryExtensions.size(), expectedTable.size());
    for (size_t row = 0; row < expectedTable.size(); ++row) {
        SCOPED_TRACE(expectedTable[row].name);
        EXPECT_EQ(categoryExtensions[row].name, expectedTable[row].name);
        EXPECT_EQ(categoryName(allCategories[row]), expectedTable[row].name);
        std::vector<std::string> actual(categoryExtensions[row].extensions.begin(),
                                        categoryExtensions[row].extensions.end());
        EXPECT_EQ(actual, expectedTable[row].extensions);
    }
    EXPECT_EQ(categoryName(Category::others), "Others");
    EXPECT_EQ(otherCategory, "Others");
}

TEST(CategoryTable, EveryListedExtensionMapsToItsRowInAnyLetterCase)
{
    for (size_t row = 0; row < expectedTable.size(); ++row) {
        for (const std::string& ext : expectedTable[row].extensions) {
            SCOPED_TRACE(ext);
            std::string lowerName = "file" + ext;
            std::string upperName = "FILE" + upper(ext);
            // The explicit string_view picks the text overload, as categoryOf also takes a path.
            EXPECT_EQ(categoryOf(std::string_view(lowerName)), expectedTable[row].name);
            EXPECT_EQ(categoryOf(std::string_view(upperName)), expectedTable[row].name);
            EXPECT_EQ(fileCategory(upperName), allCategories[row]);
        }
    }
}

// The expected extension keeps its dot and its letter case, even though the category lookup
// ignores case: "Photo.JPG" gives ".JPG" and still counts as "Images".
struct CategoryCase {
    const char* fileName;
    const char* category;
    const char* extension;
};

// Shows the file name in test names and failure messages instead of raw bytes.
void PrintTo(const CategoryCase& c, std::ostream* os)
{
    *os << '"' << c.fileName << '"';
}

class CategoryOfName : public ::testing::TestWithParam<CategoryCase> {};

// The text overload, the path overload and the enumeration value must agree for each name, so a
// special case added to just one of them fails here.
TEST_P(CategoryOfName, GivesCategoryByLastExtension)
{
    const CategoryCase& c = GetParam();
    EXPECT_EQ(categoryOf(std::string_view(c.fileName)), c.category);
    EXPECT_EQ(categoryOf(std::filesystem::path(c.fileName)), c.category);
    EXPECT_EQ(extensionOf(c.fileName), c.extension);
    EXPECT_EQ(categoryName(fileCategory(c.fileName)), c.category);
}

// A single leading dot starts a hidden name and not an extension, so ".jpg" has none, while in
// "..jpg" the second dot does start one. "photo." yields a bare "." that matches no row. Bytes
// that are not valid UTF-8 must pass through unchanged: before the dot they do no harm, inside the
// extension they prevent a match.
INSTANTIATE_TEST_SUITE_P(
    Names, CategoryOfName,
    ::testing::Values(CategoryCase{"Photo.JPG", "Images", ".JPG"}, CategoryCase{"clip.MP4", "Videos", ".MP4"},
                      CategoryCase{"archive.tar.gz", "Archives", ".gz"},
                      CategoryCase{"backup.tar.bz2", "Archives", ".bz2"},
                      CategoryCase{"notes.markdown", "Others", ".markdown"}, CategoryCase{"README", "Others", ""},
                      CategoryCase{".jpg", "Others", ""}, CategoryCase{".bashrc", "Others", ""},
                      CategoryCase{"photo.", "Others", "."}, CategoryCase{"report.PDF", "Documents", ".PDF"},
                      CategoryCase{"song.alac", "Audio", ".alac"}, CategoryCase{"disk.iso", "Archives", ".iso"},
                      CategoryCase{"..jpg", "Images", ".jpg"}, CategoryCase{".hidden.png", "Images", ".png"},
                      CategoryCase{"movie.3GP", "Videos", ".3GP"}, CategoryCase{"jpg", "Others", ""},
                      CategoryCase{"photo.jpg.bak", "Others", ".bak"},
                      CategoryCase{"caf\xC3\xA9.Md", "Documents", ".Md"}, CategoryCase{"bad\xFF.png", "Images", ".png"},
                      CategoryCase{"x.\xFFjpg", "Others", ".\xFFjpg"}));

TEST(RecordNames, EnumerationsReadAsTypeDotValue)
{
    EXPECT_EQ(toString(FlattenMode::move), "FlattenMode.move");
    EXPECT_EQ(toString(FlattenMode::copy), "FlattenMode.copy");
    EXPECT_EQ(toString(ConflictStrategy::autoRename), "ConflictStrategy.autoRename");
    EXPECT_EQ(toString(ConflictStrategy::skip), "ConflictStrategy.skip");
    EXPECT_EQ(toString(ConflictStrategy::overwrite), "ConflictStrategy.overwrite");
    EXPECT_EQ(toString(LogType::info), "LogType.info");
    EXPECT_EQ(toString(LogType::success), "LogType.success");
    EXPECT_EQ(toString(LogType::error), "LogType.error");
    EXPECT_EQ(toString(LogType::warning), "LogType.warning");
    EXPECT_EQ(modeName(FlattenMode::move), "move");
    EXPECT_EQ(modeName(FlattenMode::copy), "copy");
    EXPECT_EQ(logTypeName(LogType::warning), "warning");
    EXPECT_EQ(logTypeName(LogType::error), "error");
}

// Inserting or reordering values would shift these numbers and fail here. A new value belongs at
// the end of its enumeration.
TEST(RecordNames, LogTypeIndicesAreFixed)
{
    EXPECT_EQ(static_cast<int>(LogType::info), 0);
    EXPECT_EQ(static_cast<int>(LogType::success), 1);
    EXPECT_EQ(static_cast<int>(LogType::error), 2);
    EXPECT_EQ(static_cast<int>(LogType::warning), 3);
    EXPECT_EQ(static_cast<int>(FlattenMode::copy), 1);
    EXPECT_EQ(static_cast<int>(ConflictStrategy::overwrite), 2);
}

} // namespace
