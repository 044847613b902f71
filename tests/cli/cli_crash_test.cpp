// quillmere-cli flatten killed with SIGKILL at a chosen system call, through strace: whatever the
// moment, the run's record on disk lets a plain `undo` put the tree back as it was, with honest
// counts and no temporary copy left. And a run whose undo-log folder cannot be used touches nothing.

#include "crash_support.h"
#include "sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quillmere::test {
namespace {

using Json = nlohmann::json;

// --- Killed at a rename or in the sweep, within one file system -----------------------------------

/// Folders of the tree; each holds five files of its own and a "notes.txt", as does the top.
const std::vector<std::string> crashFolders = {"docs",   "docs/2023",         "docs/2023/q1",
                                               "photos", "photos/trip/day 1", "music/a/b/c"};
/// Files a flatten into src/ itself moves: all but the two at the top.
constexpr int movedBeforeKill = 38;

/// Lays the tree below src/: 40 files, each holding its own path, with "notes.txt" in every
/// folder and "img.jpg" in two (clashes renamed "notes (1).txt"…), and an empty folder.
void layTree(const Sandbox& box)
{
    box.write("src/notes.txt", "notes.txt");
    box.write("src/readme.md", "readme.md");
    for (std::size_t f = 0; f < crashFolders.size(); ++f) {
        for (std::size_t i = 0; i < 5; ++i) {
            const std::string relative = crashFolders[f] + "/f" + std::to_string(f * 5 + i) + ".txt";
            box.write("src/" + relative, relative);
        }
        box.write("src/" + crashFolders[f] + "/notes.txt", crashFolders[f] + "/notes.txt");
    }
    box.write("src/photos/img.jpg", "photos/img.jpg");
    box.write("src/photos/trip/day 1/img.jpg", "photos/trip/day 1/img.jpg");
    fs::create_directories(box / "src/empty");
}

struct KillCase {
    const char* name;
    KillAt kill;
    /// What latest-log names then: the journal of the run that died, or its log once complete.
    const char* record = ".journal";
    friend void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }
};

class KilledFlatten : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledFlatten, PlainUndoPutsBackTheTreeAsItWas)
{
    const KillCase& c = GetParam();
    if (!tracer().whyNot.empty()) {
        GTEST_SKIP() << tracer().whyNot;
    }
    Sandbox box;
    layTree(box);
    const fs::path src = box / "src";
    const Tree before = snapshot(src);
    ASSERT_EQ(filesBelow(src).size(), movedBeforeKill + 2u);

    const ChildOutput flatten = flattenKilled(box, c.kill, {src.string()});
    ASSERT_EQ(flatten.signal, SIGKILL) << "the run was not killed (exit " << flatten.exitCode << "): " << flatten.err;
    // What the run had moved when it died: files no longer at their place.
    const Tree killed = snapshot(src);
    std::size_t moved = 0;
    for (const auto& [path, content] : before) {
        if (!path.ends_with("/") && killed.count(path) == 0) {
            ++moved;
        }
    }

    const ChildOutput latest = box.run({"latest-log"});
    EXPECT_EQ(latest.exitCode, 0) << latest.err;
    EXPECT_TRUE(latest.out.ends_with(std::string(c.record) + "\n")) << latest.out;

    const ChildOutput undo = box.run({"undo", "--json"});
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    const Json result = parseJson(undo);
    if (result.is_object()) {
        EXPECT_EQ(result.value("restored", -1), static_cast<int>(moved)) << undo.out;
        EXPECT_EQ(result.value("errors", -1), 0) << undo.out;
    }
    EXPECT_EQ(treeDifference(before, snapshot(src)), "");
    EXPECT_EQ(records(box), std::vector<std::string>{}) << "a record is left to undo again";
    EXPECT_EQ(leftoverCopies(box.root()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledFlatten,
    // The first rename gives the run's journal its name; each file's move is one rename after it.
    ::testing::Values(KillCase{"AtTheFirstFile", {"renameat2", 2}}, KillCase{"AtTheSecondFile", {"renameat2", 3}},
                      KillCase{"AtAFileInTheMiddle", {"renameat2", 1 + movedBeforeKill / 2}},
                      KillCase{"AtTheLastFile", {"renameat2", 1 + movedBeforeKill}},
                      // The sweep removes the emptied folders deepest first; this is the fifth of 11.
                      KillCase{"InTheSweepOfEmptiedFolders", {"unlinkat", 5}},
                      // Everything is done; the finished log is written aside and renamed into place:
                      // the next look puts it in place.
                      KillCase{"WhileTheFinishedLogIsPutInPlace", {"renameat", 1}, ".json"},
                      // The log is in place; the journal, the twelfth deletion after the sweep's 11,
                      // is not removed yet: it must never stand in for the run once its log is undone.
                      KillCase{"AfterTheFinishedLogIsInPlace", {"unlinkat", 12}, ".json"}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Killed in a copy across file systems ---------------------------------------------------------

bool sameDevice(const fs::path& a, const fs::path& b)
{
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

/// Three mebibytes and a bit, no two alike in a row: the engine copies a mebibyte at a time.
std::string bigContent()
{
    std::string content((3u << 20) + 17, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    }
    return content;
}

struct CrossDeviceCase {
    const char* name;
    bool copy;
    KillAt kill;
    bool copyUnderWay; ///< the kill comes while the copy of big.bin is written, before it has a name
    friend void PrintTo(const CrossDeviceCase& c, std::ostream* out) { *out << c.name; }
};

class KilledCrossDeviceFlatten : public ::testing::TestWithParam<CrossDeviceCase> {};

TEST_P(KilledCrossDeviceFlatten, PlainUndoLeavesNeitherCopyNorTemporaryFile)
{
    const CrossDeviceCase& c = GetParam();
    if (!tracer().whyNot.empty()) {
        GTEST_SKIP() << tracer().whyNot;
    }
    Sandbox box;
    ShmFolder shm;
    if (shm.path().empty() || sameDevice(box.root(), shm.path())) {
        GTEST_SKIP() << "needs /dev/shm on a file system other than the temporary folder's";
    }
    box.write("src/a.txt", "a.txt");
    box.write("src/sub/b.txt", "sub/b.txt");
    box.write("src/sub/deep/big.bin", bigContent());
    box.write("src/sub/deep/c.txt", "sub/deep/c.txt");
    box.write("src/other/a.txt", "other/a.txt");
    const fs::path src = box / "src";
    const fs::path dest = shm.path() / "out";
    const Tree before = snapshot(src);

    std::vector<std::string> args = {src.string(), "--dest", dest.string()};
    if (c.copy) {
        args.push_back("--copy");
    }
    const ChildOutput flatten = flattenKilled(box, c.kill, args, dest);
    ASSERT_EQ(flatten.signal, SIGKILL) << "the run was not killed (exit " << flatten.exitCode << "): " << flatten.err;
    if (c.copyUnderWay) {
        // The copy is written as a file with no name: the kill leaves nothing of it behind.
        EXPECT_FALSE(fs::exists(dest / "big.bin")) << "a copy that is not whole has its name";
        EXPECT_EQ(leftoverCopies(dest), std::vector<std::string>{});
    }

    const ChildOutput undo = box.run({"undo", "--json"});
    ASSERT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(parseJson(undo).value("errors", -1), 0) << undo.out;
    EXPECT_EQ(treeDifference(before, snapshot(src)), "");
    EXPECT_EQ(filesBelow(dest), std::vector<std::string>{}) << "the destination keeps files of the undone run";
    EXPECT_EQ(leftoverCopies(box.root()), std::vector<std::string>{});
    EXPECT_EQ(records(box), std::vector<std::string>{}) << "a record is left to undo again";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledCrossDeviceFlatten,
    ::testing::Values(
        // The second mebibyte is being read: the temporary copy holds the first.
        CrossDeviceCase{"MoveInTheMiddleOfACopy", false, {"read", 2, "src/sub/deep/big.bin"}, true},
        CrossDeviceCase{"CopyInTheMiddleOfACopy", true, {"read", 2, "src/sub/deep/big.bin"}, true},
        // The copy is whole and about to be given its name.
        CrossDeviceCase{"MoveWithTheCopyCompleteBeforeItIsNamed", false, {"linkat", 1, "dest/big.bin"}, true},
        // The copy is in place and the original not yet deleted: both hold the file.
        CrossDeviceCase{"MoveBeforeTheOriginalIsDeleted", false, {"unlinkat", 1, "src/sub/deep/big.bin"}, false}),
    [](const auto& param) { return std::string(param.param.name); });

// --- An undo-log folder that cannot be used --------------------------------------------------------

/// Clears the immutable flag of a folder when the test ends, so that the sandbox can be removed.
class ImmutableGuard {
public:
    explicit ImmutableGuard(fs::path folder) : m_folder(std::move(folder)) {}
    ~ImmutableGuard() { setFlag("-i"); }
    ImmutableGuard(const ImmutableGuard&) = delete;
    ImmutableGuard& operator=(const ImmutableGuard&) = delete;
    bool setFlag(const std::string& flag) const
    {
        const auto chattr = onPath("chattr");
        if (!chattr) {
            return false;
        }
        ChildLaunch launch;
        launch.program = *chattr;
        launch.args = {flag, m_folder.string()};
        return runChild(launch).exitCode == 0;
    }

private:
    fs::path m_folder;
};

enum class LogBase { plainFile, immutableFolder, folderOthersMayWrite };

struct LogFolderCase {
    const char* name;
    LogBase base;
    friend void PrintTo(const LogFolderCase& c, std::ostream* out) { *out << c.name; }
};

class UnusableLogFolder : public ::testing::TestWithParam<LogFolderCase> {};

TEST_P(UnusableLogFolder, FlattenExitsTwoAndChangesNothing)
{
    Sandbox box;
    box.write("src/a.txt", "a.txt");
    box.write("src/sub/b.txt", "sub/b.txt");
    const fs::path base = box / "base";
    ImmutableGuard guard(base);
    switch (GetParam().base) {
    case LogBase::plainFile:
        box.write("base", "not a folder");
        break;
    case LogBase::immutableFolder:
        fs::create_directories(base);
        if (!guard.setFlag("+i")) {
            GTEST_SKIP() << "chattr +i does not work here";
        }
        break;
    case LogBase::folderOthersMayWrite:
        fs::create_directories(base / "Quillmere/undo_logs");
        fs::permissions(base / "Quillmere/undo_logs", fs::perms::all);
        break;
    }
    const Tree before = snapshot(box / "src");

    const ChildOutput flatten = box.run({"flatten", (box / "src").string(), "--dest", (box / "out").string()},
                                        {{"LOCALAPPDATA", base.string()}});
    EXPECT_EQ(flatten.exitCode, 2) << flatten.out << flatten.err;
    EXPECT_NE(flatten.err.find("nothing was changed"), std::string::npos) << flatten.err;
    EXPECT_EQ(treeDifference(before, snapshot(box / "src")), "");
    EXPECT_FALSE(fs::exists(box / "out"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableLogFolder,
                         ::testing::Values(LogFolderCase{"LocalAppDataIsAPlainFile", LogBase::plainFile},
                                           LogFolderCase{"LocalAppDataIsImmutable", LogBase::immutableFolder},
                                           LogFolderCase{"LogFolderOthersMayWriteTo", LogBase::folderOthersMayWrite}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- a late writer while the source is deleted for good ----------------------------------------------

/// A tmpfs of our own at `folder` whose trash is blocked by a file in its place, so that nothing on
/// it can go to the trash (the home trash lies on another file system).
class VolumeWithoutTrash {
public:
    explicit VolumeWithoutTrash(const fs::path& folder) : m_folder(folder)
    {
        fs::create_directories(folder);
        m_mounted = ::geteuid() == 0 && ::mount("qm-test", folder.c_str(), "tmpfs", 0, "size=8m") == 0;
        if (m_mounted) {
            std::ofstream(folder / (".Trash-" + std::to_string(::getuid()))) << "not a folder";
        }
    }
    ~VolumeWithoutTrash()
    {
        if (m_mounted) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return m_mounted; }

private:
    fs::path m_folder;
    bool m_mounted = false;
};

// Where no trash takes the source folder, it is deleted entry by entry as the run last saw it: a
// file written meanwhile keeps its folder, and so the source folder, instead of being deleted
// unseen. The first deletion is held up two seconds while another program writes.
TEST(LateWriter, FileWrittenWhileTheSourceIsDeletedStays)
{
    if (!tracer().whyNot.empty()) {
        GTEST_SKIP() << tracer().whyNot;
    }
    Sandbox box;
    VolumeWithoutTrash volume(box / "volume");
    if (!volume.mounted()) {
        GTEST_SKIP() << "needs root to mount a tmpfs";
    }
    for (const char* name : {"src/a.txt", "src/b/b.txt", "src/c/c.txt", "src/d/d.txt"}) {
        box.write(std::string("volume/") + name, name);
    }
    ChildLaunch launch =
        box.launch({"-f", "-qq", "-o", "/dev/null", "-e", "trace=unlinkat", "-e",
                    "inject=unlinkat:delay_enter=2000000:when=1", QUILLMERE_CLI_PATH, "flatten",
                    text(box / "volume/src"), "--dest", text(box / "out"), "--copy", "--delete-source", "--json"});
    launch.program = tracer().path;
    Child child(launch);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::vector<std::string> late = {"volume/src/late.txt", "volume/src/b/late.txt", "volume/src/c/late.txt",
                                           "volume/src/d/late.txt", "volume/src/new/late.txt"};
    for (const std::string& name : late) {
        box.write(name, "written while the run deleted its source");
    }
    const ChildOutput run = child.finish();

    const nlohmann::json result = parseJson(run);
    ASSERT_TRUE(result.is_object()) << run.err;
    EXPECT_EQ(linesOf(result, "sourceNotDeleted").size(), 1u) << run.out << run.err;
    EXPECT_TRUE(linesOf(result, "sourceDeleted").empty()) << run.out;
    for (const std::string& name : late) {
        EXPECT_TRUE(fs::exists(box / name)) << name << " was deleted unseen";
    }
    EXPECT_EQ(snapshot(box / "out").size(), 4u);
}

} // namespace
} // namespace quillmere::test
