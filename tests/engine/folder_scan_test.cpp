// The listing of a source folder as the file list shows it.

#include "engine_test_support.h"
#include "quillmere/categories.h"
#include "quillmere/folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace quillmere;
using namespace qmtest;

// Checks how a source folder becomes a sorted listing. Some tests let scanFolder read trees
// written into a TempTree; another fills a FolderListing by hand and sorts it with sortByFileKey,
// so the order is checked without a disk. listed() turns a listing into "folder|name" strings for
// comparison. The order rests on fileSortKey and compareFileSortKeys, which later tests check
// directly, as they do toLowerUtf8. orderTable() gives the hard cases to both the hand-filled
// listing and the scan.
std::vector<std::string> listed(const FolderListing& listing)
{
    std::vector<std::string> out;
    for (const ScannedFile& f : listing.files()) {
        // The expected strings write nested folders with "/", as in "photos/deep|d.gif", so the
        // folder part goes through genericUtf8. A file at the top has an empty folder part, and
        // its string begins with "|".
        out.push_back(genericUtf8(fs::path(listing.relativeDirOf(f))) + "|" +
                      utf8FromPath(fs::path(listing.nameOf(f))));
    }
    return out;
}

// Keys are compared as one string. "photos/deep/d.gif" therefore falls between "photos/b.jpg" and
// "photos/e.gif", and the subfolder's file splits its parent's files. "photos2/" comes after all
// of "photos/" because "2" is a higher byte than "/".
TEST(ScanFolder, SortsByLowerCasedFolderAndNameWithTopLevelFilesFirst)
{
    TempTree dir;
    const fs::path& top = dir.path();
    writeFile(top / "Zeta.txt", "z");
    writeFile(top / "alpha.txt", "a");
    writeFile(top / "photos" / "B.jpg", "b");
    writeFile(top / "photos" / "a.JPG", "a");
    writeFile(top / "Photos2" / "c.png", "c");
    writeFile(top / "photos" / "deep" / "d.gif", "d");
    writeFile(top / "photos" / "e.gif", "e");
    // A top-level file's key starts with "/", the byte just below "0", so even a folder whose name
    // starts with "0" sorts after the top-level files.
    writeFile(top / "0start" / "f.txt", "f");
    // Full lower-casing: "\xC3\x89" (E acute) lower-cases to "\xC3\xA9", so "Ebc" sorts after "eaa".
    writeFile(top / pathFromUtf8("\xC3\x89"
                                 "bc.txt"),
              "1");
    // The literal is split because a \x escape takes in every hex digit that follows: "\xA9aa"
    // would be read as one escape too large for a char.
    writeFile(top / pathFromUtf8("\xC3\xA9"
                                 "aa.txt"),
              "2");

    FolderListing listing = scanFolder(top);
    std::vector<std::string> expected = {
        "|alpha.txt",
        "|Zeta.txt",
        "|\xC3\xA9"
        "aa.txt",
        "|\xC3\x89"
        "bc.txt",
        "0start|f.txt",
        "photos|a.JPG",
        "photos|B.jpg",
        "photos/deep|d.gif",
        "photos|e.gif",
        "Photos2|c.png",
    };
    EXPECT_EQ(listed(listing), expected);
}

TEST(ScanFolder, RecordsSizeCategoryAndFullPath)
{
    TempTree dir;
    // The upper-case extension must still give the category Videos.
    writeFile(dir / "sub" / "clip.MP4", std::string(1234, 'x'));
    writeFile(dir / "README", "");
    writeFile(dir / "sub" / "archive.tar.gz", "12345");

    FolderListing listing = scanFolder(dir.path());
    EXPECT_EQ(listing.root(), dir.path());
    // The lines below index files 0 to 2, so a wrong count has to stop the test here. The keys
    // "/readme", "sub/archive.tar.gz" and "sub/clip.mp4" set that order, not the order of writing.
    ASSERT_EQ(listing.files().size(), 3u);

    const ScannedFile& readme = listing.files()[0];
    EXPECT_EQ(fs::path(listing.nameOf(readme)), "README");
    // The folder of a top-level file is the empty path, not ".".
    EXPECT_EQ(fs::path(listing.relativeDirOf(readme)), fs::path());
    EXPECT_EQ(readme.size, 0);
    EXPECT_EQ(categoryName(readme.category), "Others");
    EXPECT_EQ(listing.pathOf(readme), dir / "README");

    const ScannedFile& archive = listing.files()[1];
    EXPECT_EQ(fs::path(listing.nameOf(archive)), "archive.tar.gz");
    EXPECT_EQ(categoryName(archive.category), "Archives");
    EXPECT_EQ(archive.size, 5);
    EXPECT_EQ(listing.pathOf(archive), dir / "sub" / "archive.tar.gz");

    const ScannedFile& clip = listing.files()[2];
    EXPECT_EQ(categoryName(clip.category), "Videos");
    EXPECT_EQ(clip.size, 1234);
    EXPECT_EQ(fs::path(listing.relativeDirOf(clip)), fs::path("sub"));
}

TEST(ScanFolder, LinksAreNeitherListedNorFollowed)
{
    QM_SKIP_WITHOUT_SYMLINKS();
    // The targets lie in a tree of their own, so "secret.txt" or "deep.txt" could only reach the
    // listing through a followed link.
    TempTree outside;
    writeFile(outside / "secret.txt", "s");
    writeFile(outside / "inner" / "deep.txt", "d");

    TempTree dir;
    writeFile(dir / "real.txt", "r");
    fs::create_symlink(outside / "secret.txt", dir / "file-link.txt");
    fs::create_directory_symlink(outside / "inner", dir / "folder-link");
    // The target is never made, so this link covers the case where looking at the target fails.
    fs::create_symlink(dir / "missing", dir / "dangling.jpg");

    FolderListing listing = scanFolder(dir.path());
    EXPECT_EQ(listed(listing), std::vector<std::string>{"|real.txt"});
}

// A missing path, a path to a file and a tree of nothing but folders all give an empty listing,
// and none of them may throw out of the test.
TEST(ScanFolder, MissingFolderAndNonFolderGiveEmptyListing)
{
    TempTree dir;
    writeFile(dir / "file.txt", "x");
    EXPECT_TRUE(scanFolder(dir / "does-not-exist").files().empty());
    EXPECT_TRUE(scanFolder(dir / "file.txt").files().empty());
    fs::create_directories(dir / "empty" / "nested");
    EXPECT_TRUE(scanFolder(dir / "empty").files().empty());
}

TEST(ScanFolder, KeepsNamesThatAreNotUtf8ByteForByte)
{
#ifdef _WIN32
    GTEST_SKIP() << "not on Windows: names there are UTF-16, never bytes that are not UTF-8";
#else
    TempTree dir;
    const std::string name = "bad\xFF"
                             "name.png";
    writeFile(dir / "sub\xFE" / name, "x");
    FolderListing listing = scanFolder(dir.path());
    ASSERT_EQ(listing.files().size(), 1u);
    // Name and folder are compared in their native form, with no conversion that could replace the
    // byte 0xFF or 0xFE.
    EXPECT_EQ(listing.nameOf(listing.files()[0]), name);
    EXPECT_EQ(listing.relativeDirOf(listing.files()[0]), "sub\xFE");
    EXPECT_EQ(categoryName(listing.files()[0].category), "Images");
    // The full path must be joined from the raw bytes: with a replacement character in it, it
    // would name a file that does not exist.
    EXPECT_TRUE(fs::exists(listing.pathOf(listing.files()[0])));
#endif
}

/// One file of the order table: its folder relative to the top and its name, as UTF-8 (POSIX: bytes).
struct OrderEntry {
    std::string folder;
    std::string name;
};

/// Files whose joined keys order otherwise than folder first, then name: a folder key that starts
/// another's ("a/" and "a/b/") lets their names interleave, and "a-b/", "a.b/" and "a b/" sort
/// before "a/" though "a" sorts before each of them. Letter case and bytes that are not UTF-8 make
/// some keys equal.
std::vector<OrderEntry> orderTable()
{
    // For example "a/b.jpg", "a/b/a.txt" and "a/c.txt" sort in this order, as "." is below "/" and
    // "b" below "c". A file of "a/b" thus stands between two files of "a".
    std::vector<OrderEntry> entries = {
        {"a", "c.txt"},
        {"a/b", "c.jpg"},
        {"a-b", "z.txt"},
        {"", "A.md"},
        {"a", "b.jpg"},
        {"a b", "Y.txt"},
        {"ab", "c"},
        {"a", "B0"},
        {"a.b", "x"},
        {"a/b", "A.TXT"},
        {"", "a-b.txt"},
        {"a", "\xC3\x89"
              "cole.pdf"},
        {"a", "e.TXT"},
        {"\xC3\x89t\xC3\xA9", "Caf\xC3\xA9.txt"},
        {"a/b/c", "0"},
        // Numbers by their value, in folders and names alike.
        {"2019-12-14", "IMG_10.JPG"},
        {"2019-12-14", "IMG_9.JPG"},
        {"2019-01-03", "IMG_2.JPG"},
        {"2019-1-03", "a"},
        {"dump", "x (10).jpg"},
        {"dump", "x (2).jpg"},
        {"dump", "x (02).jpg"},
        {"dump10", "a"},
        {"dump9", "a"},
        {"dump09", "b"},
    };
#ifndef _WIN32
    // Folders and names that only differ in case, and bytes that are not UTF-8 (U+FFFD in keys).
    const std::vector<OrderEntry> posixOnly = {
        {"A", "b.jpg"},   {"a", "bad\xFF.png"}, {"A", "a"},     {"a", "bad\xFE.png"},
        {"sub\xFE", "x"}, {"a", "\xFF"},        {"A", "B.JPG"}, {"A-B", "a.txt"},
    };
    entries.insert(entries.end(), posixOnly.begin(), posixOnly.end());
#endif
    return entries;
}

/// The entries as "folder|name", ordered by their fileSortKey as compareFileSortKeys has it;
/// equal keys keep their order.
std::vector<std::string> byFileSortKey(std::vector<OrderEntry> entries)
{
    // The sort must be stable because the table has equal keys: off Windows, "a|b.jpg", "A|b.jpg"
    // and "A|B.JPG" all have the key "a/b.jpg".
    std::stable_sort(entries.begin(), entries.end(), [](const OrderEntry& a, const OrderEntry& b) {
        return compareFileSortKeys(fileSortKey(pathFromUtf8(a.folder), pathFromUtf8(a.name)),
                                   fileSortKey(pathFromUtf8(b.folder), pathFromUtf8(b.name))) < 0;
    });
    std::vector<std::string> out;
    for (const auto& e : entries) {
        out.push_back(e.folder + "|" + e.name);
    }
    return out;
}

TEST(FileOrder, ComparesTheJoinedKeyAndKeepsTheOrderAddedBetweenEqualKeys)
{
    std::vector<OrderEntry> entries = orderTable();
    // The expected order is worked out from the same vector, so ties follow the order of adding.
    // Breaking ties by anything else, such as the spelling of the name, would fail in one of the
    // two passes.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "added in reverse" : "added in table order");
        if (reversed) {
            std::reverse(entries.begin(), entries.end());
        }
        FolderListing listing("/top");
        std::map<std::string, std::uint32_t> folders;
        for (const auto& e : entries) {
            // Each distinct folder is added once, when first met; later files reuse the index kept
            // in the map.
            auto [slot, added] = folders.try_emplace(e.folder, 0);
            if (added) {
                slot->second = listing.addFolder(pathFromUtf8(e.folder).make_preferred().native());
            }
            listing.addFile(slot->second, pathFromUtf8(e.name).native(), 1);
        }
        listing.sortByFileKey();
        EXPECT_EQ(listed(listing), byFileSortKey(entries));
    }

    // The table only means something while folder first, then name, would order it otherwise.
    std::vector<OrderEntry> byFolder = entries;
    std::stable_sort(byFolder.begin(), byFolder.end(), [](const OrderEntry& a, const OrderEntry& b) {
        // The pair compares whole folders before names, so "a" precedes "a b". In the joined keys
        // "a b/" precedes "a/", since a space is below "/".
        return std::pair(toLowerUtf8(a.folder), toLowerUtf8(a.name)) <
               std::pair(toLowerUtf8(b.folder), toLowerUtf8(b.name));
    });
    std::vector<std::string> folderFirst;
    for (const auto& e : byFolder) {
        folderFirst.push_back(e.folder + "|" + e.name);
    }
    EXPECT_NE(folderFirst, byFileSortKey(entries));
}

TEST(FileOrder, NumbersCompareByTheirValue)
{
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"2019-01-03/a", "2019-12-14/a"},
        {"x (2).jpg", "x (10).jpg"},
        {"img_9.jpg", "img_10.jpg"},
        {"x (2).jpg", "x (02).jpg"},
        {"a1b", "a01a"},
        {"/z.txt", "a/a.txt"},
        {"dump9/", "dump10/"},
        {"0", "00"},
        {"a", "a0"},
        // The keys part in the middle of a number, past a long common start.
        {"shots/2024/frame 12345679 b", "shots/2024/frame 12345678901 a"},
        {"shots/2024/frame 0012345679", "shots/2024/frame 12345680"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " < " + c.after);
        EXPECT_LT(compareFileSortKeys(c.before, c.after), 0);
        EXPECT_GT(compareFileSortKeys(c.after, c.before), 0);
        EXPECT_EQ(compareFileSortKeys(c.before, c.before), 0);
    }
}

TEST(ScanFolder, ListsByFileSortKeyWithOneFolderEntryPerFolder)
{
    EnvGuard env({"XDG_DATA_HOME", "XDG_STATE_HOME", "HOME", "LOCALAPPDATA"});
    TempTree home;
    // These variables point to a fresh folder, so that nothing the scan may look up through them
    // depends on the machine.
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "HOME", "LOCALAPPDATA"}) {
        setEnv(name, home.path());
    }
    TempTree dir;
    // Sets leave order out of the comparison: files with equal keys may come from the disk in
    // either order, so only the keys are checked for order.
    std::set<std::string> written;
    std::set<std::string> folders;
    for (const auto& e : orderTable()) {
        writeFile(dir / pathFromUtf8(e.folder) / pathFromUtf8(e.name), e.name);
        written.insert(e.folder + "|" + e.name);
        folders.insert(e.folder);
    }

    const FolderListing listing = scanFolder(dir.path());
    std::vector<std::string> keys;
    for (const ScannedFile& f : listing.files()) {
        keys.push_back(fileSortKey(fs::path(listing.relativeDirOf(f)), fs::path(listing.nameOf(f))));
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return compareFileSortKeys(a, b) < 0;
    }));
    const std::vector<std::string> names = listed(listing);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), written);
    // A folder counts once even where its files are split by another's. The top counts too, as the
    // empty folder.
    EXPECT_EQ(listing.folderCount(), folders.size());
}

TEST(FileSortKey, IsLowerCasedFolderSlashName)
{
    // The slash stays when the folder is empty, which is what puts top-level files first.
    EXPECT_EQ(fileSortKey("", "Photo.JPG"), "/photo.jpg");
    EXPECT_EQ(fileSortKey("Sub/Deep", "A.txt"), "sub/deep/a.txt");
    EXPECT_EQ(fileSortKey(pathFromUtf8("\xC3\x84rger"), pathFromUtf8("\xC3\x9C"
                                                                     "ber.txt")),
              "\xC3\xA4rger/\xC3\xBC"
              "ber.txt");
}

TEST(ToLowerUtf8, LowerCasesBeyondAsciiAndKeepsInvalidBytes)
{
    EXPECT_EQ(toLowerUtf8("ABC xyz 09"), "abc xyz 09");
    EXPECT_EQ(toLowerUtf8("\xC3\x80\xC3\x89\xC3\x8E"), "\xC3\xA0\xC3\xA9\xC3\xAE"); // AEI with accents
    EXPECT_EQ(toLowerUtf8("\xD0\x9F\xD0\xA0\xD0\x98"), "\xD0\xBF\xD1\x80\xD0\xB8"); // Cyrillic PRI
    EXPECT_EQ(toLowerUtf8("\xCE\x91\xCE\x92"), "\xCE\xB1\xCE\xB2");                 // Greek AB
    // The stray byte passes through unchanged, and the letters on both sides of it are still
    // lower-cased.
    EXPECT_EQ(toLowerUtf8("A\xFF"
                          "B"),
              "a\xFF"
              "b");
    EXPECT_EQ(toLowerUtf8("\xE6\x97\xA5\xE6\x9C\xAC"), "\xE6\x97\xA5\xE6\x9C\xAC");
}

} // namespace

// A relative path's key read as one text is the key of its folder and name made apart.
TEST(FileOrder, KeyOfAPathIsTheKeyOfItsFolderAndName)
{
    for (const std::string path : {"IMG_0001.JPG", "Photos/2019/IMG_0001.JPG", "a/B", "Été/Photo.JPG", "x/Ünïcode"}) {
        const fs::path relative = pathFromUtf8(path);
        EXPECT_EQ(fileSortKeyOf(relative.native()), fileSortKey(relative.parent_path(), relative.filename())) << path;
    }
}
