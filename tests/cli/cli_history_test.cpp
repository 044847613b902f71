// quillmere-cli history and forget: the recorded runs newest first, and a run set aside whose log
// goes to the trash while its files stay where they are.

#include "sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmere::test {
namespace {

using Json = nlohmann::json;

// Drives the program through real runs and checks both what it reports about them and what it
// leaves on disk. Each test lays a small tree in its own Sandbox, makes one run that moves files
// within src and then one that copies them into out, and lets history, forget or undo act on the
// result. The order matters: the copy is the newer run, so it comes first in the listing and is
// the one plain undo tries first. A run's undoLogPath, taken from its JSON report, is the key that
// ties it to its history entry and names it to forget and undo.
TEST(CliHistory, ListsTheRunsNewestFirstAndForgetSetsOneAside)
{
    Sandbox box;
    box.write("src/a/one.txt", "1");
    box.write("src/b/two.jpg", "2");
    const ChildOutput moved = box.run({"flatten", text(box / "src"), "--json"});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    // Kept for later: history entries are matched to runs by this path, and forget takes it as its
    // argument.
    const std::string movedLog = parseJson(moved).at("undoLogPath");
    const ChildOutput copied =
        box.run({"flatten", text(box / "src"), "--dest", text(box / "out"), "--copy", "--by-category", "--json"});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    const std::string copiedLog = parseJson(copied).at("undoLogPath");

    const ChildOutput listed = box.run({"history", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const Json runs = parseJson(listed);
    ASSERT_TRUE(runs.is_array());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].at("log"), copiedLog);
    EXPECT_EQ(runs[0].at("state"), "finished");
    EXPECT_EQ(runs[0].at("mode"), "copy");
    EXPECT_EQ(runs[0].at("byCategory"), true);
    EXPECT_EQ(runs[0].at("placed"), 2);
    // Equal to placed because neither copy has been touched since. The next test edits a copy to
    // show the two parting ways.
    EXPECT_EQ(runs[0].at("leftToUndo"), 2);
    EXPECT_EQ(runs[1].at("log"), movedLog);
    EXPECT_EQ(runs[1].at("mode"), "move");
    EXPECT_EQ(runs[1].at("byCategory"), false);
    // The comparison is strict, so two runs started back to back must still get different
    // startedAt values; equal ones would fail here.
    EXPECT_GT(runs[0].at("startedAt").get<std::int64_t>(), runs[1].at("startedAt").get<std::int64_t>());
    for (const auto& run : runs) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : run.items()) {
            keys.push_back(key);
        }
        // Sorted so that the comparison below depends on which keys exist and not on the order
        // items() gives them.
        std::sort(keys.begin(), keys.end());
        // The whole key set is pinned, so adding, dropping or renaming a member of a history entry
        // fails here until this alphabetical list is changed too.
        EXPECT_EQ(keys, (std::vector<std::string>{"byCategory", "destination", "kept", "leftToUndo", "log", "mode",
                                                  "placed", "source", "startedAt", "state", "total"}));
    }
    const std::vector<std::string> people = lines(box.run({"history"}).out);
    // One line for each run, with no heading or total line around them.
    ASSERT_EQ(people.size(), 2u);
    EXPECT_NE(people[0].find("finished  copy by category  2 placed, 2 to undo"), std::string::npos) << people[0];

    // Taken after both runs and just before forget, so the comparison below isolates what forget
    // itself does to the folder.
    const auto before = snapshot(box.root() / "src");
    const ChildOutput forgot = box.run({"forget", movedLog});
    EXPECT_EQ(forgot.exitCode, 0) << forgot.err;
    EXPECT_FALSE(fs::exists(fs::path(movedLog)));
    EXPECT_EQ(snapshot(box.root() / "src"), before) << "the run's files stay where they are";
    const Json left = parseJson(box.run({"history", "--json"}));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].at("log"), copiedLog);

    // An ordinary file that an earlier run moved is still not a run's log, so forget must turn it
    // down with status 2 and leave it in place.
    const ChildOutput refused = box.run({"forget", text(box / "src/one.txt")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(fs::exists(box / "src/one.txt")) << "only a run's record is ever set aside";
}

// A run whose every file is gone or changed since stays in the history, but plain `undo` passes
// over it to the newest run it can still act on, and says which.
TEST(CliHistory, PlainUndoPassesOverARunWithNothingLeftToUndo)
{
    Sandbox box;
    box.write("src/a/one.txt", "1");
    const ChildOutput older = box.run({"flatten", text(box / "src"), "--json"});
    ASSERT_EQ(older.exitCode, 0) << older.err;
    const ChildOutput newer = box.run({"flatten", text(box / "src"), "--dest", text(box / "out"), "--copy", "--json"});
    ASSERT_EQ(newer.exitCode, 0) << newer.err;
    box.write("out/one.txt", "edited"); // the copy changed: its undo keeps it, with an error
    // Plain undo picks the copy run here and fails on its only file. That failure is the setup for
    // the next call, hence the ASSERT: without it the second undo would prove nothing.
    ASSERT_EQ(box.run({"undo"}).exitCode, 1);

    // The same command again, now expected to reach the older move, since the copy run's one file
    // has already been refused.
    const ChildOutput undo = box.run({"undo"});

    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_TRUE(undo.out.starts_with("Undoing the run of ")) << undo.out;
    EXPECT_NE(undo.out.find("finished  move"), std::string::npos) << undo.out;
    // Keys that end in '/' are folders, so this checks that one.txt is back inside a/ and that no
    // flattened one.txt remains beside it.
    EXPECT_EQ(snapshot(box / "src"), (std::map<std::string, std::string>{{"a/", ""}, {"a/one.txt", "1"}}));
    const nlohmann::json runs = parseJson(box.run({"history", "--json"}));
    // The move was undone completely and has left the history, so the one entry remaining is the
    // copy run.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at("state"), "partly undone");
    // The edited copy still counts as left to undo, although plain undo passed over its run.
    EXPECT_EQ(runs[0].at("leftToUndo"), 1);
}

// Undo of an older run says first that newer runs changed files in its folders, then undoes
// what is still its own.
TEST(CliHistory, UndoOfAnOlderRunNamesTheNewerRunsInItsFolders)
{
    Sandbox box;
    box.write("src/a/one.txt", "1");
    const ChildOutput older = box.run({"flatten", text(box / "src"), "--json"});
    ASSERT_EQ(older.exitCode, 0) << older.err;
    const std::string olderLog = parseJson(older).at("undoLogPath");
    ASSERT_EQ(box.run({"flatten", text(box / "src"), "--dest", text(box / "out"), "--copy"}).exitCode, 0);

    // The log has to be named: without it undo would start from the newest run, which is the copy.
    const ChildOutput undo = box.run({"undo", olderLog});

    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_TRUE(undo.out.starts_with("Note: 1 newer run(s) also changed files in ")) << undo.out;
    EXPECT_NE(undo.out.find("; undo them first to get back exactly the tree before this run.\n"), std::string::npos);
    EXPECT_EQ(snapshot(box / "src"), (std::map<std::string, std::string>{{"a/", ""}, {"a/one.txt", "1"}}));
    // Undoing the move does not reach into the newer run's results, so the copy in out stays.
    EXPECT_EQ(snapshot(box / "out"), (std::map<std::string, std::string>{{"one.txt", "1"}}));
}

} // namespace
} // namespace quillmere::test
