// quillmere-cli undo and latest-log, run as a child process on real temporary trees.

#include "sandbox.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillmere::test {
namespace {

using Json = nlohmann::json;

std::string arg(const Sandbox& box, std::string_view relative)
{
    return (box / relative).string();
}

TEST(CliUndo, UndoesTheNewestRunThenTheOneBefore)
{
    Sandbox box;
    for (const char* path : {"src/top.txt", "src/sub/a.jpg", "src/sub/deep/b.md", "src/other/a.jpg"}) {
        box.write(path, path);
    }
    const auto original = snapshot(box / "src");

    // Run 1 copies into another folder; its log is made older so the order of the two is clear.
    const ChildOutput copy = box.run({"flatten", arg(box, "src"), "--dest", arg(box, "out"), "--copy", "--json"});
    ASSERT_EQ(copy.exitCode, 0) << copy.err;
    const std::string copyLog = parseJson(copy).at("undoLogPath");
    fs::last_write_time(copyLog, fs::last_write_time(copyLog) - std::chrono::hours(1));

    // Run 2 moves in place.
    const ChildOutput move = box.run({"flatten", arg(box, "src"), "--json"});
    ASSERT_EQ(move.exitCode, 0) << move.err;
    const std::string moveLog = parseJson(move).at("undoLogPath");
    ASSERT_NE(snapshot(box / "src"), original);

    ChildOutput latest = box.run({"latest-log"});
    EXPECT_EQ(latest.exitCode, 0);
    EXPECT_EQ(latest.out, moveLog + "\n");

    // Undo without a log name takes the newest: the move.
    const ChildOutput undoMove = box.run({"undo", "--json"});
    ASSERT_EQ(undoMove.exitCode, 0) << undoMove.err;
    const Json undone = parseJson(undoMove);
    EXPECT_EQ(undone.at("restored"), 3);
    EXPECT_EQ(undone.at("errors"), 0);
    EXPECT_EQ(undone.size(), 3u);
    EXPECT_EQ(undoMove.out.rfind("{\"restored\":3,\"errors\":0,\"logs\":[{\"type\":\"success\",\"message\":\"", 0), 0u)
        << undoMove.out;
    EXPECT_EQ(kindsOf(undone), (std::vector<std::string>(3, "restored")));
    EXPECT_EQ(snapshot(box / "src"), original);
    EXPECT_FALSE(fs::exists(moveLog));

    latest = box.run({"latest-log"});
    EXPECT_EQ(latest.exitCode, 0);
    EXPECT_EQ(latest.out, copyLog + "\n");

    // The copy run, named explicitly, in human form: its copies go, the originals stay.
    const ChildOutput undoCopy = box.run({"undo", copyLog});
    ASSERT_EQ(undoCopy.exitCode, 0) << undoCopy.err;
    const auto out = lines(undoCopy.out);
    ASSERT_EQ(out.size(), 5u) << undoCopy.out;
    EXPECT_EQ(out.front().rfind("Restored: ", 0), 0u);
    EXPECT_EQ(out.back(), "4 file(s) restored, 0 error(s)");
    EXPECT_EQ(snapshot(box / "src"), original);
    EXPECT_EQ(snapshot(box / "out"), (std::map<std::string, std::string>{}));

    // Nothing left to undo.
    latest = box.run({"latest-log"});
    EXPECT_EQ(latest.exitCode, 1);
    EXPECT_EQ(latest.out, "");
    const ChildOutput nothing = box.run({"undo"});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.out, "");
    EXPECT_EQ(lines(nothing.err).size(), 1u) << nothing.err;
}

} // namespace
} // namespace quillmere::test
