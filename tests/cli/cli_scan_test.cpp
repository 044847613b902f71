// quillmere-cli scan, run as a child process on real temporary trees.

#include "sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmere::test {
namespace {

using Json = nlohmann::json;

/// `text` with each '/' made the system's own separator, as the CLI shows paths.
std::string nativeSeparators(std::string text)
{
    // On Windows preferred_separator is a wchar_t, so it is narrowed to fit the char string; on
    // POSIX it is '/' and the text comes back unchanged.
    std::replace(text.begin(), text.end(), '/', static_cast<char>(fs::path::preferred_separator));
    return text;
}

// The files are created out of order and with mixed case, so the expected order can only come from
// the program. It ignores case: a.jpg precedes B.txt and sub precedes Sub2, where plain byte order
// would put the capitals first. The contents have different lengths, which lets each size be told
// apart.
TEST(CliScan, JsonListsEveryFileInFileListOrderWithItsFields)
{
    Sandbox box;
    box.write("src/Sub2/d.pdf", "dddd");
    box.write("src/sub/c.MP3", "ccc");
    box.write("src/B.txt", "bb");
    box.write("src/a.jpg", "a");
    box.write("src/sub/deep/README", "");
    // Folders get no entry of their own, so this one must not show up in either listing.
    fs::create_directories(box / "src/empty");
    if (!windowsBuild) {
        // Links are not listed. (On Windows libstdc++ cannot make them, and wine would not report them.)
        fs::create_symlink(box / "src/a.jpg", box / "src/link.jpg");
    }

    const ChildOutput run = box.run({"scan", (box / "src").string(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json list = parseJson(run);
    ASSERT_TRUE(list.is_array()) << run.out;

    const std::string src = (box / "src").string();
    // Builds the full path as the program prints it, for example at("sub/c.MP3") with the system's
    // separator throughout.
    const auto at = [&src](std::string_view relative) { return nativeSeparators(src + "/" + std::string(relative)); };
    const Json expected = Json::array({
        {{"path", at("a.jpg")}, {"name", "a.jpg"}, {"relativeDir", ""}, {"size", 1}, {"category", "Images"}},
        {{"path", at("B.txt")}, {"name", "B.txt"}, {"relativeDir", ""}, {"size", 2}, {"category", "Documents"}},
        {{"path", at("sub/c.MP3")}, {"name", "c.MP3"}, {"relativeDir", "sub"}, {"size", 3}, {"category", "Audio"}},
        {{"path", at("sub/deep/README")},
         {"name", "README"},
         {"relativeDir", nativeSeparators("sub/deep")},
         {"size", 0},
         {"category", "Others"}},
        {{"path", at("Sub2/d.pdf")},
         {"name", "d.pdf"},
         {"relativeDir", "Sub2"},
         {"size", 4},
         {"category", "Documents"}},
    });
    // Comparing arrays checks the order of the files, but comparing JSON objects ignores the order
    // of their members, so the two checks below look at the raw text.
    EXPECT_EQ(list, expected) << list.dump(1);
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(run.out.rfind("[{\"path\":", 0), 0u) << "members out of order: " << run.out;
    EXPECT_NE(run.out.find("\"name\":\"a.jpg\",\"relativeDir\":\"\",\"size\":1,\"category\":\"Images\""),
              std::string::npos);

    // The same listing for people: one aligned line per file, then the total.
    const ChildOutput text = box.run({"scan", src});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // The total is the sum of the sizes above it: 1 + 2 + 3 + 0 + 4 = 10. Converting the whole
    // text works because slashes occur only in the paths.
    EXPECT_EQ(text.out, nativeSeparators("       1 B  Images     a.jpg\n"
                                         "       2 B  Documents  B.txt\n"
                                         "       3 B  Audio      sub/c.MP3\n"
                                         "       0 B  Others     sub/deep/README\n"
                                         "       4 B  Documents  Sub2/d.pdf\n"
                                         "5 file(s), 10 B\n"));
}

TEST(CliScan, NamesThatAreNotUtf8StillGiveValidJson)
{
    if (windowsBuild) {
        GTEST_SKIP() << "Windows names are UTF-16: a name of bytes that are not UTF-8 cannot be made";
    }
    Sandbox box;
    // The bytes 0xff and 0xfe never occur in valid UTF-8. A hex escape runs on through any hex
    // digits, so the character after it matters: here a space ends it, and a slash does in the
    // next name.
    box.write("src/bad\xff name.txt", "x");
    box.write("src/sub\xfe/ok.jpg", "y");

    const ChildOutput scan = box.run({"scan", (box / "src").string(), "--json"});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    const Json list = parseJson(scan);
    ASSERT_EQ(list.size(), 2u) << scan.out;
    // These three bytes are U+FFFD, the Unicode replacement character: one for the single bad
    // byte, with the rest of the name kept.
    EXPECT_EQ(list[0].at("name"), "bad\xef\xbf\xbd name.txt");
    EXPECT_EQ(list[1].at("relativeDir"), "sub\xef\xbf\xbd");

    const ChildOutput flatten = box.run({"flatten", (box / "src").string(), "--json"});
    ASSERT_EQ(flatten.exitCode, 0) << flatten.err;
    // Only ok.jpg has to move, because the other file already lies at the top of src. Finding it
    // there afterwards shows that the program opened the folder by its real bytes and not by the
    // replaced name it reports.
    EXPECT_EQ(parseJson(flatten).at("processed"), 1);
    EXPECT_TRUE(fs::exists(box / "src/ok.jpg"));
}

} // namespace
} // namespace quillmere::test
