// Path arithmetic: canonical text for both path styles, equality, containment and display text.

#include "engine_test_support.h"
#include "quillmere/paths.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmere;
using namespace qmtest;

// Checks the path functions at two levels. The table tests name a PathStyle outright, so POSIX and
// Windows rules are both exercised on whichever system runs them. The HostPaths tests use fs::path
// values under a temporary tree, where the current folder and links matter. The last tests cover
// the step between paths and UTF-8 text, with invalid bytes tried in names only off Windows, where
// names are plain bytes.
struct CanonicalCase {
    const char* input;
    const char* expected;
};

// Shows the input path in test names and failure messages instead of raw bytes.
void PrintTo(const CanonicalCase& c, std::ostream* os)
{
    *os << '"' << c.input << '"';
}

class PosixCanonicalText : public ::testing::TestWithParam<CanonicalCase> {};

TEST_P(PosixCanonicalText, Normalises)
{
    EXPECT_EQ(canonicalText(GetParam().input, PathStyle::posix), GetParam().expected);
}

// Each ".." drops the component before it and stops at the root: "/a/b/../../.." loses b, then a,
// then has nothing left to lose and gives "/". Only whole components "." and ".." are special, so
// "..b", ".c" and "..." stay. A backslash is an ordinary character here, and letter case is kept.
INSTANTIATE_TEST_SUITE_P(Cases, PosixCanonicalText,
                         ::testing::Values(CanonicalCase{"/a/b/c", "/a/b/c"}, CanonicalCase{"/a/./b//c/", "/a/b/c"},
                                           CanonicalCase{"/a/b/../c", "/a/c"}, CanonicalCase{"/a/b/../../..", "/"},
                                           CanonicalCase{"/../x", "/x"}, CanonicalCase{"/..", "/"},
                                           CanonicalCase{"/", "/"}, CanonicalCase{"//a///", "/a"},
                                           CanonicalCase{"/Photos/IMG", "/Photos/IMG"}, CanonicalCase{"/a\\b", "/a\\b"},
                                           CanonicalCase{"/a/..b/.c", "/a/..b/.c"}, CanonicalCase{"/a/.", "/a"},
                                           CanonicalCase{"/a/b/..", "/a"}, CanonicalCase{"/.", "/"},
                                           CanonicalCase{"/a/...", "/a/..."}, CanonicalCase{"/a/", "/a"}));

class WindowsCanonicalText : public ::testing::TestWithParam<CanonicalCase> {};

TEST_P(WindowsCanonicalText, NormalisesAndLowerCases)
{
    EXPECT_EQ(canonicalText(GetParam().input, PathStyle::windows), GetParam().expected);
}

// The drive acts as the root, so both ".." in "C:\..\..\Data" have nothing to drop and the result
// is "c:\data". The last row shows that lower-casing works on characters, not just ASCII bytes: C3
// 84 (Ä) becomes C3 A4 (ä).
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsCanonicalText,
    ::testing::Values(CanonicalCase{"C:\\Users\\Me\\..\\Photos/", "c:\\users\\photos"},
                      CanonicalCase{"C:/A//B/./c", "c:\\a\\b\\c"}, CanonicalCase{"C:\\..\\..\\Data", "c:\\data"},
                      CanonicalCase{"D:\\Music\\\\Albums\\\\", "d:\\music\\albums"},
                      CanonicalCase{"C:\\X\\Y\\..\\..\\Z", "c:\\z"},
                      CanonicalCase{"C:\\\xC3\x84pfel\\\xC3\x89T\xC3\x89", "c:\\\xC3\xA4pfel\\\xC3\xA9t\xC3\xA9"}));

TEST(WindowsCanonicalText, WideTextFollowsTheSameRules)
{
    EXPECT_EQ(canonicalText(std::wstring_view(L"C:\\Users\\Me\\..\\Photos/"), PathStyle::windows),
              L"c:\\users\\photos");
    // Unlike its narrow counterpart in the table, this input also ends in a separator, which must
    // go while the forward slashes turn into backslashes.
    EXPECT_EQ(canonicalText(std::wstring_view(L"C:/A//B/./c\\"), PathStyle::windows), L"c:\\a\\b\\c");
}

struct WithinCase {
    const char* inner;
    const char* outer;
    PathStyle style;
    bool within;
};

TEST(IsWithinText, OnlyStrictlyBelowCounts)
{
    // Inputs are already canonical. "/ab" starts with the text "/a" but is a sibling, so a bare
    // prefix test would fail that row. The root is the opposite trap: "/" already ends in its
    // separator, so "/a" is below it with no further separator to find.
    const WithinCase cases[] = {
        {"/a/b", "/a", PathStyle::posix, true},
        {"/a/b/c", "/a", PathStyle::posix, true},
        {"/a", "/a", PathStyle::posix, false},
        {"/ab", "/a", PathStyle::posix, false},
        {"/a", "/a/b", PathStyle::posix, false},
        {"/a", "/", PathStyle::posix, true},
        {"/", "/", PathStyle::posix, false},
        {"/A/b", "/a", PathStyle::posix, false},
        {"c:\\a\\b", "c:\\a", PathStyle::windows, true},
        {"c:\\ab", "c:\\a", PathStyle::windows, false},
        {"c:\\a", "c:\\a", PathStyle::windows, false},
        {"d:\\a\\b", "c:\\a", PathStyle::windows, false},
    };
    for (const WithinCase& c : cases) {
        // All rows share one expectation, so the trace tells which pair failed.
        SCOPED_TRACE(std::string(c.inner) + " within " + c.outer);
        EXPECT_EQ(isWithinText(c.inner, c.outer, c.style), c.within);
    }
}

TEST(HostPaths, HostStyleIsThisSystems)
{
#ifdef _WIN32
    EXPECT_EQ(hostPathStyle(), PathStyle::windows);
#else
    EXPECT_EQ(hostPathStyle(), PathStyle::posix);
#endif
}

TEST(HostPaths, CanonicalPathMakesRelativePathsAbsolute)
{
    TempTree dir;
    fs::create_directories(dir / "real" / "sub");
    // Compares text rather than fs::path values, whose equality works by component and would hide
    // a doubled separator.
    const auto canonical = [](const fs::path& path) { return utf8FromPath(canonicalPath(path)); };
    {
        // The block ends the guard's life before the checks that need no current folder, and
        // before dir is destroyed.
        CurrentFolderGuard here(dir.path());
        EXPECT_EQ(canonical(fs::path("real") / "sub"), asLoggedFolder(dir / "real" / "sub"));
        // No folder "x" was created: "x/.." cancels out by text alone.
        EXPECT_TRUE(pathEquals(fs::path("real") / "sub", dir / "real/x/../sub"));
    }
    EXPECT_EQ(canonical(dir / "real/./sub/../sub//"), asLoggedFolder(dir / "real" / "sub"));
    // An empty path names no place, least of all the root.
    EXPECT_TRUE(canonicalPath(fs::path()).empty());
    EXPECT_TRUE(normalisedPath(fs::path()).empty());
    // The spelling handed to the system keeps its letter case; only the compared form is folded.
    EXPECT_EQ(utf8FromPath(normalisedPath(dir / "Real/./Sub/../X//")), asLogged(dir.path(), "Real/X"));
    EXPECT_TRUE(pathEquals(dir / "real", dir / "real/"));
    EXPECT_TRUE(isWithin(canonicalPath(dir / "real" / "sub"), canonicalPath(dir / "real")));
    EXPECT_FALSE(isWithin(canonicalPath(dir / "real"), canonicalPath(dir / "real")));
    // "realm" does not exist either; it only shares its first letters with "real".
    EXPECT_FALSE(isWithin(canonicalPath(dir / "realm"), canonicalPath(dir / "real")));
#ifdef _WIN32
    // Names ignore letter case, non-ASCII letters included, and take either separator.
    EXPECT_TRUE(pathEquals(dir / "Real", dir / "real"));
    EXPECT_TRUE(pathEquals(dir / u8"\u00C4pfel/Sub", dir / u8"\u00E4pfel\\sub"));
#else
    EXPECT_FALSE(pathEquals(dir / "Real", dir / "real"));
#endif
}

TEST(HostPaths, CanonicalPathNeverResolvesLinks)
{
    QM_SKIP_WITHOUT_SYMLINKS();
    TempTree dir;
    fs::create_directories(dir / "real" / "sub");
    fs::create_directory_symlink(dir / "real", dir / "link");
    // "link/sub" and "real/sub" are one folder on disk, so resolving the link would have given the
    // second spelling.
    EXPECT_EQ(canonicalPath(dir / "link" / "sub"), dir / "link" / "sub");
    EXPECT_FALSE(pathEquals(dir / "link", dir / "real"));
    EXPECT_FALSE(isWithin(canonicalPath(dir / "link" / "sub"), canonicalPath(dir / "real")));
}

TEST(DisplayText, InvalidBytesBecomeReplacementCharacters)
{
    // U+FFFD encoded as UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(sanitizeUtf8("plain"), "plain");
    EXPECT_EQ(sanitizeUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
    EXPECT_EQ(sanitizeUtf8("a\xFF"
                           "b"),
              "a" + replacement + "b");
    // A continuation byte with no lead byte before it.
    EXPECT_EQ(sanitizeUtf8("\x80"), replacement);
    EXPECT_EQ(sanitizeUtf8(""), "");
#ifdef _WIN32
    // Names there are UTF-16: every one has a UTF-8 form.
    EXPECT_EQ(displayText(fs::path(u8"C:\\caf\u00E9\\\u65E5.jpg")), "C:\\caf\xC3\xA9\\\xE6\x97\xA5.jpg");
#else
    // FE and FF occur nowhere in valid UTF-8. One sits in the folder name and one in the file
    // name, and each must yield exactly one replacement with the separators intact.
    fs::path bad = fs::path("/tmp/dir\xFE") / "photo\xFF.jpg";
    EXPECT_EQ(displayText(bad), "/tmp/dir" + replacement + "/photo" + replacement + ".jpg");
    EXPECT_FALSE(isValidUtf8Path(bad));
    EXPECT_TRUE(isValidUtf8Path(fs::path("/tmp/caf\xC3\xA9/\xE6\x97\xA5.jpg")));
    EXPECT_EQ(displayText(fs::path("/tmp/caf\xC3\xA9")), "/tmp/caf\xC3\xA9");
#endif
}

TEST(Utf8Paths, TextNamesTheSameCharactersAndNamesKeepTheirBytesOnPosix)
{
    const std::string text = "caf\xC3\xA9/\xE6\x97\xA5.jpg";
    EXPECT_EQ(pathFromUtf8(text), fs::path(u8"caf\u00E9/\u65E5.jpg"));
    EXPECT_EQ(utf8FromPath(fs::path(u8"caf\u00E9/\u65E5.jpg")), text);
#ifndef _WIN32
    // Unlike displayText, this conversion must not replace invalid bytes: a changed byte would
    // name a different file.
    EXPECT_EQ(pathFromUtf8("dir\xFE/photo\xFF.jpg").native(), "dir\xFE/photo\xFF.jpg");
    EXPECT_EQ(utf8FromPath(fs::path("dir\xFE/photo\xFF.jpg")), "dir\xFE/photo\xFF.jpg");
#endif
}

} // namespace
