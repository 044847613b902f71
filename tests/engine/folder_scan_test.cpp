// The listing of a source folder as the file list shows it.

#include "engine_test_support.h"
#include "quillmere/categories.h"
#include "quillmere/folder_scan.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmere;
using namespace qmtest;

std::vector<std::string> listed(const FolderListing& listing)
{
    std::vector<std::string> out;
    for (const ScannedFile& f : listing.files()) {
        out.push_back(genericUtf8(fs::path(listing.relativeDirOf(f))) + "|" +
                      utf8FromPath(fs::path(listing.nameOf(f))));
    }
    return out;
}

TEST(ScanFolder, SortsByLowerCasedFolderAndNameWithTopLevelFilesFirst)
{
    TempDir dir;
    const fs::path& top = dir.path();
    writeFile(top / "Zeta.txt", "z");
    writeFile(top / "alpha.txt", "a");
    writeFile(top / "photos" / "B.jpg", "b");
    writeFile(top / "photos" / "a.JPG", "a");
    writeFile(top / "Photos2" / "c.png", "c");
    writeFile(top / "photos" / "deep" / "d.gif", "d");
    writeFile(top / "photos" / "e.gif", "e");
    writeFile(top / "0start" / "f.txt", "f");
    // Full lower-casing: "\xC3\x89" (E acute) lower-cases to "\xC3\xA9", so "Ebc" sorts after "eaa".
    writeFile(top / pathFromUtf8("\xC3\x89"
                                 "bc.txt"),
              "1");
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
    TempDir dir;
    writeFile(dir / "sub" / "clip.MP4", std::string(1234, 'x'));
    writeFile(dir / "README", "");
    writeFile(dir / "sub" / "archive.tar.gz", "12345");

    FolderListing listing = scanFolder(dir.path());
    EXPECT_EQ(listing.root(), dir.path());
    ASSERT_EQ(listing.files().size(), 3u);

    const ScannedFile& readme = listing.files()[0];
    EXPECT_EQ(fs::path(listing.nameOf(readme)), "README");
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
    TempDir outside;
    writeFile(outside / "secret.txt", "s");
    writeFile(outside / "inner" / "deep.txt", "d");

    TempDir dir;
    writeFile(dir / "real.txt", "r");
    fs::create_symlink(outside / "secret.txt", dir / "file-link.txt");
    fs::create_directory_symlink(outside / "inner", dir / "folder-link");
    fs::create_symlink(dir / "missing", dir / "dangling.jpg");

    FolderListing listing = scanFolder(dir.path());
    EXPECT_EQ(listed(listing), std::vector<std::string>{"|real.txt"});
}

TEST(ScanFolder, MissingFolderAndNonFolderGiveEmptyListing)
{
    TempDir dir;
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
    TempDir dir;
    const std::string name = "bad\xFF"
                             "name.png";
    writeFile(dir / "sub\xFE" / name, "x");
    FolderListing listing = scanFolder(dir.path());
    ASSERT_EQ(listing.files().size(), 1u);
    EXPECT_EQ(listing.nameOf(listing.files()[0]), name);
    EXPECT_EQ(listing.relativeDirOf(listing.files()[0]), "sub\xFE");
    EXPECT_EQ(categoryName(listing.files()[0].category), "Images");
    EXPECT_TRUE(fs::exists(listing.pathOf(listing.files()[0])));
#endif
}

TEST(FileSortKey, IsLowerCasedFolderSlashName)
{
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
    EXPECT_EQ(toLowerUtf8("A\xFF"
                          "B"),
              "a\xFF"
              "b");
    EXPECT_EQ(toLowerUtf8("\xE6\x97\xA5\xE6\x9C\xAC"), "\xE6\x97\xA5\xE6\x9C\xAC");
}

} // namespace
