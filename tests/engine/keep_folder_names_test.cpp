// Keeping folder names: a file's target name is its path below the source joined with " - ",
// cut from the left of its folders to the longest name a file system takes.

#include "engine_test_support.h"

#include "run/kept_folder_names.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmere;
using namespace qmtest;

// Checks names built from a file's folders, first as plain strings through joined(), then in whole
// runs on disk. joined() makes the separators native before calling nameWithFolders, so the cases
// can be written with "/". The fixture's tests write a tree, call runFlatten with the options from
// keeping(), and compare what is then on disk, including after an undo and against a dry run's
// prediction.
std::string joined(const std::string& relative)
{
    const fs::path native = fs::path(relative).make_preferred();
    return fs::path(detail::nameWithFolders(native.native())).string();
}

TEST(NameWithFolders, JoinsThePartsBelowTheSource)
{
    const std::pair<std::string, std::string> cases[] = {
        {"IMG_0001.JPG", "IMG_0001.JPG"},
        {"2019/IMG_0001.JPG", "2019 - IMG_0001.JPG"},
        {"2019/2019-12-14/IMG_0001.JPG", "2019 - 2019-12-14 - IMG_0001.JPG"},
        {"a b/.hidden", "a b - .hidden"},
    };
    for (const auto& [relative, name] : cases) {
        EXPECT_EQ(joined(relative), name) << relative;
    }
}

TEST(NameWithFolders, IsCutFromTheLeftOfItsFoldersToTheNameLimit)
{
    // Joined, this makes 120 + 3 + 120 + 3 + 30 + 3 + 9 = 288 characters, 33 over the limit, so
    // the cut takes 33 of the 120 "a"s and the end stays whole.
    const std::string deep = std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(30, 'c');
    const std::string name = joined(deep + "/photo.jpg");
    EXPECT_EQ(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(std::string(30, 'c') + " - photo.jpg")) << name;

    // The file's own name is whole, however long; a dash or the rest of a joint never leads.
    const std::string longName = std::string(250, 'n') + ".jpg";
    // The name has 254 characters. The one place left would hold only the last space of the joint,
    // so the folder goes altogether.
    EXPECT_EQ(joined("folder/" + longName), longName);
    // 200 + 3 + 2 + 3 + 247 = 455: the cut falls on the first joint, which goes with it.
    const std::string cutAtJoint =
        joined(std::string(200, 'x') + "/" + std::string(2, 'y') + "/" + std::string(247, 'z'));
    EXPECT_EQ(cutAtJoint, "yy - " + std::string(247, 'z'));
    // The joined name has 1 + 300 + 3 + 5 = 309 characters; the 54 cut off are the dash and 53
    // "q"s.
    EXPECT_EQ(joined("-" + std::string(300, 'q') + "/f.txt").front(), 'q');
}

#ifndef _WIN32
TEST(NameWithFolders, NeverCutsACharacterAndKeepsBytesThatAreNoText)
{
    // "é" is two bytes: cut so one would fall on its second byte, the whole character goes.
    std::string folder;
    // 130 characters of two bytes and " - f.txt" make 268 bytes, 13 too many. A cut after 13 bytes
    // would split the seventh character, so 14 go and 254 remain; hence the check for at most 255.
    for (int i = 0; i < 130; ++i) {
        folder += "\xC3\xA9";
    }
    const std::string name = joined(folder + "/f.txt");
    EXPECT_LE(name.size(), 255u);
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx, which this mask finds.
    EXPECT_NE(static_cast<unsigned char>(name.front()) & 0xC0, 0x80) << "starts inside a character";
    EXPECT_TRUE(name.ends_with(" - f.txt"));

    EXPECT_EQ(joined("\xFF\xFE/b\x80.txt"), "\xFF\xFE - b\x80.txt");
}
#endif

class KeepFolderNames : public EngineTest {
protected:
    FlattenOptions keeping(std::optional<fs::path> dest = std::nullopt) const
    {
        FlattenOptions o = options(std::move(dest));
        o.keepFolderNames = true;
        return o;
    }
};

TEST_F(KeepFolderNames, DeepFilesTakeTheirFoldersAlongAndUndoPutsThemBack)
{
    write("top.txt", "top");
    write("2019/2019-12-14/IMG_0001.JPG", "one");
    write("2019/2019-12-15/IMG_0001.JPG", "two");
    // Two paths that join to the same name clash as any two names do.
    write("a - b/c.txt", "first");
    // Both paths join to "a - b - c.txt". "a - b/" sorts before "a/", as a space is below "/", so
    // the other file keeps the plain name and this one gets " (1)".
    write("a/b/c.txt", "second");
    const auto before = snapshot(root);

    const RunOutcome run = runFlatten(keeping());

    EXPECT_EQ(snapshot(root, false), (std::map<std::string, std::string>{
                                         {"top.txt", "top"},
                                         {"2019 - 2019-12-14 - IMG_0001.JPG", "one"},
                                         {"2019 - 2019-12-15 - IMG_0001.JPG", "two"},
                                         {"a - b - c.txt", "first"},
                                         {"a - b - c (1).txt", "second"},
                                     }));
    // "top.txt" has no folder to add, so its target is the place it already has.
    EXPECT_EQ(run.result.details().alreadyInPlace, 1);
    EXPECT_EQ(run.result.details().renamed, 1);

    const UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.errors(), 0) << describeLines(undo.result.logs());
    EXPECT_EQ(snapshot(root), before);
}

TEST_F(KeepFolderNames, CategoriesTakeTheJoinedNameAndTheDryRunPredictsIt)
{
    write("2019/x.jpg", "x");
    // A source folder named like a category is still an ordinary folder: its name is joined too,
    // giving "Images/Images - y.jpg".
    write("Images/y.jpg", "already in place");
    const fs::path dest = work() / "out";
    FlattenOptions o = keeping(dest);
    o.organizeByCategory = true;
    o.mode = FlattenMode::copy;
    // Copied once the other options are set, so the two runs differ in dryRun alone.
    FlattenOptions dry = o;
    dry.dryRun = true;

    // The preview goes first, so that it predicts from the same empty destination the real run
    // starts with.
    const RunOutcome preview = runFlatten(dry);
    const RunOutcome run = runFlatten(o);

    EXPECT_EQ(snapshot(dest, false), (std::map<std::string, std::string>{
                                         {"Images/2019 - x.jpg", "x"}, {"Images/Images - y.jpg", "already in place"}}));
    const auto predicted = linesOf(preview.result.logs(), LogKind::wouldPlace);
    ASSERT_EQ(predicted.size(), 2u);
    EXPECT_TRUE(lineIs(preview.result.logs(), predicted[0],
                       {LogKind::wouldPlace, asLogged(root, "2019/x.jpg"), asLogged(dest, "Images/2019 - x.jpg")}));
    EXPECT_EQ(run.result.processed(), 2);
}

TEST_F(KeepFolderNames, ANameAtTheLimitIsMadeOnTheDisk)
{
    QM_SKIP_ON_WINDOWS("a tree this deep has paths over 260 characters, which the test's own helpers do not reach");
    // Each folder name fits the limit by itself, but the joined name would have 150 + 3 + 150 + 3
    // + 9 = 315 characters and has to lose 60.
    const std::string folderA(150, 'a');
    const std::string folderB(150, 'b');
    write(fs::path(folderA) / folderB / "photo.jpg", "deep");

    const RunOutcome run = runFlatten(keeping());

    expectCounts(run.result, 1, 0, 0);
    const auto names = namesIn(root);
    ASSERT_EQ(names.size(), 1u);
    const std::string& name = *names.begin();
    EXPECT_EQ(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(std::string(20, 'b') + " - photo.jpg")) << name;
    EXPECT_EQ(readFile(root / name), "deep");
}

} // namespace
