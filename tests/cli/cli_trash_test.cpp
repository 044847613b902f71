// What a run puts in the trash is what the desktop's own trash tools see there, and its undo takes
// exactly that back out: trash-list (trash-cli) and the program agree after a run and after its
// undo.

#include "crash_support.h"
#include "sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace quillmere::test {
namespace {

/// The original paths trash-list shows for the trash of `box`'s home, below `folder`.
std::set<std::string> listedBelow(const Sandbox& box, const std::string& program, const fs::path& folder)
{
    ChildLaunch launch = box.launch({});
    launch.program = program;
    const ChildOutput listed = runChild(launch);
    std::set<std::string> paths;
    const std::string prefix = text(folder) + "/";
    for (const std::string& line : lines(listed.out)) {
        // "2026-12-17 22:56:13 /the/original/path"
        const auto at = line.find(' ', line.find(' ') + 1);
        if (at != std::string::npos && line.compare(at + 1, prefix.size(), prefix) == 0) {
            paths.insert(line.substr(at + 1));
        }
    }
    return paths;
}

TEST(TrashTools, AgreeWithTheRunAndItsUndoOnWhatIsInTheTrash)
{
    const auto trashList = onPath("trash-list");
    if (!trashList) {
        GTEST_SKIP() << "trash-list (trash-cli) is not installed";
    }
    Sandbox box;
    box.write("src/sub/notes.txt", "new notes");
    box.write("src/sub/photo.jpg", "photo");
    box.write("src/unticked.txt", "unticked");
    box.write("out/notes.txt", "old notes");
    const auto before = snapshot(box.root() / "src");

    const ChildOutput run = box.run({"flatten", text(box / "src"), "--dest", text(box / "out"), "--conflict",
                                     "overwrite", "--delete-source", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const nlohmann::json log = nlohmann::json::parse(std::ifstream(box.logs().front()));
    std::set<std::string> trashedByTheRun = {log["sourceFolder"].get<std::string>()};
    for (const auto& entry : log["entries"]) {
        if (entry.contains("replacedInTrash")) {
            trashedByTheRun.insert(entry["dest"].get<std::string>());
        }
    }
    EXPECT_EQ(trashedByTheRun, (std::set<std::string>{text(box / "src"), text(box / "out/notes.txt")}));
    EXPECT_EQ(listedBelow(box, *trashList, box.root()), trashedByTheRun);

    const ChildOutput undo = box.run({"undo"});
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(listedBelow(box, *trashList, box.root()), std::set<std::string>{});
    EXPECT_EQ(snapshot(box.root() / "src"), before);
    EXPECT_EQ(snapshot(box.root() / "out"), (Tree{{"notes.txt", "old notes"}}));
}

} // namespace
} // namespace quillmere::test
