// Every kind of run, killed at a spread of system calls, and every undo killed too: plain `undo`,
// repeated until there is nothing left to undo, always gives back the tree as it was (names,
// bytes, permissions, empty folders), with no temporary copy, trash item or record left over.

#include "crash_support.h"
#include "sandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sys/stat.h>

namespace quillmere::test {
namespace {

/// One kind of run: its options, with "OUT" standing for the destination.
struct RunKind {
    const char* name;
    std::vector<std::string> options;
    bool acrossFileSystems = false; ///< the destination is on /dev/shm
    bool destinationHoldsClashes = false;
    bool makesCategoryFolders = false; ///< in the source, where they stay (empty) after undo
    bool identicalTwins = false;       ///< the tree holds copies of its files, which go to the trash
    friend void PrintTo(const RunKind& kind, std::ostream* out) { *out << kind.name; }
};

/// Lays the tree: files in nested folders with clashing names, a private file, an empty folder,
/// and with `twins` byte-identical copies of two of its files.
void layTree(const Sandbox& box, const fs::path& dest, bool clashes, bool twins)
{
    if (twins) {
        box.write("src/backup/report.pdf", "report");
        box.write("src/backup/deep/b.png", "b.png");
    }
    box.write("src/a.jpg", "top a.jpg");
    box.write("src/docs/report.pdf", "report");
    box.write("src/docs/notes.txt", "docs notes");
    box.write("src/docs/old/notes.txt", "old notes");
    box.write("src/photos/2019/a.jpg", "2019 a.jpg");
    box.write("src/photos/2019/b.png", "b.png");
    box.write("src/music/x.mp3", "x.mp3");
    fs::permissions(box / "src/music/x.mp3", fs::perms(0600));
    fs::permissions(box / "src/docs/old", fs::perms(0750));
    fs::create_directories(box / "src/empty");
    if (clashes) {
        fs::create_directories(dest);
        std::ofstream(dest / "notes.txt") << "was at the destination";
        std::ofstream(dest / "b.png") << "was at the destination too";
    }
}

/// Every entry below `folder` with its permission bits, and each file's bytes; with
/// `filesOnly`, the files alone (a destination keeps the folders a run made).
Tree stateOf(const fs::path& folder, bool filesOnly = false)
{
    Tree state;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string relative = it->path().lexically_relative(folder).generic_string();
        const auto mode = std::to_string(static_cast<unsigned>(fs::symlink_status(it->path()).permissions()));
        if (it->is_directory()) {
            if (!filesOnly) {
                state[relative + "/"] = mode;
            }
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            state[relative] = mode + " " + std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return state;
}

/// Runs plain `undo` until there is nothing left to undo; each must end without an error.
void undoUntilNothingIsLeft(const Sandbox& box, const std::string& point)
{
    for (int round = 0; round < 6; ++round) {
        const ChildOutput undo = box.run({"undo"});
        if (undo.exitCode != 0 && undo.err.find("no undo log") != std::string::npos) {
            return;
        }
        ASSERT_EQ(undo.exitCode, 0) << point << "\n" << undo.out << undo.err;
    }
    ADD_FAILURE() << point << ": undo still finds something after 6 rounds";
}

class CrashSweep : public ::testing::TestWithParam<RunKind> {
protected:
    /// One point: lays the tree, runs `kill` against the flatten (or, with `killUndo`, against
    /// its first undo), undoes until nothing is left and compares. True when the kill happened.
    bool tryPoint(const KillAt& kill, bool killUndo)
    {
        const RunKind& kind = GetParam();
        Sandbox box;
        ShmFolder shm;
        const fs::path dest = kind.acrossFileSystems ? shm.path() / "out" : box / "out";
        layTree(box, dest, kind.destinationHoldsClashes, kind.identicalTwins);
        const Tree before = stateOf(box / "src");
        const Tree destBefore = stateOf(dest, /*filesOnly=*/true);
        std::vector<std::string> args = {text(box / "src")};
        for (const std::string& option : kind.options) {
            args.push_back(option == "OUT" ? text(dest) : option);
        }
        const std::string point =
            std::string(killUndo ? "undo" : "flatten") + " killed at " + kill.call + " #" + std::to_string(kill.when);

        bool killed = false;
        if (killUndo) {
            args.insert(args.begin(), "flatten");
            const ChildOutput flatten = box.run(args);
            EXPECT_EQ(flatten.exitCode, 0) << point << "\n" << flatten.out << flatten.err;
            killed = runKilled(box, kill, "undo", {}).signal == SIGKILL;
        } else {
            killed = flattenKilled(box, kill, args).signal == SIGKILL;
        }
        undoUntilNothingIsLeft(box, point);

        Tree after = stateOf(box / "src");
        if (kind.makesCategoryFolders) {
            // The category folders a run made stay after its undo, empty.
            std::erase_if(after, [](const auto& entry) {
                return entry.first.ends_with("/") && entry.first.find('/') == entry.first.size() - 1 &&
                       std::string_view("Images/Videos/Audio/Documents/Archives/Others/").find(entry.first) !=
                           std::string_view::npos;
            });
        }
        EXPECT_EQ(treeDifference(before, after), "") << point;
        EXPECT_EQ(treeDifference(destBefore, stateOf(dest, /*filesOnly=*/true)), "") << point;
        EXPECT_EQ(leftoverCopies(box.root()), std::vector<std::string>{}) << point;
        EXPECT_EQ(leftoverCopies(shm.path()), std::vector<std::string>{}) << point;
        EXPECT_EQ(filesBelow(box / "data/Trash/files"), std::vector<std::string>{}) << point;
        EXPECT_EQ(records(box), std::vector<std::string>{}) << point;
        return killed;
    }
};

TEST_P(CrashSweep, PlainUndoAlwaysGivesBackTheTreeAsItWas)
{
    if (!tracer().whyNot.empty()) {
        GTEST_SKIP() << tracer().whyNot;
    }
    int tried = 0;
    int killed = 0;
    for (const char* call : {"renameat2", "write", "fdatasync", "fsync", "unlinkat", "openat", "copy_file_range"}) {
        for (const int when : {1, 2, 3, 5, 8, 13, 21, 34}) {
            ++tried;
            killed += tryPoint({call, when}, /*killUndo=*/false) ? 1 : 0;
            if (HasFailure()) {
                return;
            }
        }
    }
    for (const char* call : {"renameat2", "write", "fdatasync", "unlinkat", "openat", "copy_file_range"}) {
        for (const int when : {1, 2, 3, 5, 8, 13}) {
            ++tried;
            killed += tryPoint({call, when}, /*killUndo=*/true) ? 1 : 0;
            if (HasFailure()) {
                return;
            }
        }
    }
    std::cout << GetParam().name << ": " << tried << " kill points tried, " << killed << " of them killed a run\n";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CrashSweep,
    ::testing::Values(RunKind{"InPlace", {}}, RunKind{"IntoAnotherFolder", {"--dest", "OUT"}},
                      RunKind{"Copy", {"--copy", "--dest", "OUT"}},
                      RunKind{"AcrossFileSystems", {"--dest", "OUT"}, /*acrossFileSystems=*/true},
                      RunKind{"OverwriteWithReplacedFiles", {"--dest", "OUT", "--conflict", "overwrite"}, false, true},
                      RunKind{"ByCategory", {"--by-category"}, false, false, /*makesCategoryFolders=*/true},
                      RunKind{"DeleteSource", {"--dest", "OUT", "--delete-source"}},
                      RunKind{"SkipIdentical", {"--skip-identical"}, false, false, false, /*identicalTwins=*/true}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace quillmere::test
