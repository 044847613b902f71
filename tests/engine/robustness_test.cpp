// Hard cases of real file systems: names that are not UTF-8, links at the target path, moves
// across file systems, files and folders that refuse changes, name-length limits, partial copies
// and long runs of equal names.

#include "engine_test_support.h"
#include "quillmere/categories.h"
#include "quillmere/paths.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include <algorithm>

namespace {

using namespace quillmere;
using namespace qmtest;
using Files = std::map<std::string, std::string>;

#ifndef _WIN32
// Permission bits a move across file systems and a copy must keep.
constexpr fs::perms movedMode = fs::perms(0640);
// Two different modes, so a copy that gave every file the same permissions would fail at least one
// of the checks. 0751 also has execute bits that must survive.
constexpr fs::perms copiedModes[] = {fs::perms(0751), fs::perms(0604)};
#else
// Windows has no permission bits; what a move or a copy must keep is the read-only attribute.
constexpr fs::perms movedMode = fs::perms(0444);
// One read-only and one writable file, so the attribute has to be carried over in both directions.
constexpr fs::perms copiedModes[] = {fs::perms(0444), fs::perms(0666)};
#endif

/// Gives the owner the write permission back, so the test's folders can be removed (Windows does
/// not delete a read-only file).
void makeWritable(const fs::path& file)
{
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

// The UTF-8 form of U+FFFD, expected in readable text wherever a name has an invalid byte.
const std::string replacementCharacter = "\xEF\xBF\xBD";

// A whole and even number of seconds, so file systems that store times coarsely can still give it
// back exactly.
fs::file_time_type fixedTime()
{
    // 2001-09-09 01:46:40 UTC, well away from "now".
    return fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1000000000)));
}

// --- names that are not UTF-8 ------------------------------------------------------------------

class NonUtf8Names : public EngineTest {};

#define QM_SKIP_WITHOUT_BYTE_NAMES() QM_SKIP_ON_WINDOWS("names there are UTF-16, never bytes that are not UTF-8")

TEST_F(NonUtf8Names, FlattenShowsThemReadablyAndUndoRestoresTheExactBytes)
{
    QM_SKIP_WITHOUT_BYTE_NAMES();
    const std::string badFolder = "dir\xFE";
    const std::string badName = "photo\xFF.jpg";
    write(badFolder + "/" + badName, "P");
    write("sub/caf\xC3\xA9.txt", "C");
    // This takes the name at the top, so the photo from the subfolder has to be renamed and " (1)"
    // must go in before ".jpg" without touching the invalid byte.
    write(badName, "already here");
    const Files before = snapshot(root, false);

    RunOutcome run = runFlatten(options());
    // The three counts are processed, skipped and failed files, in that order.
    expectCounts(run.result, 2, 0, 0);
    // The lines name the exact bytes, and their words are readable text.
    const std::string renamed = "photo\xFF (1).jpg";
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::renamed, badName, renamed}, LogType::success));
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::placed, "caf\xC3\xA9.txt", "caf\xC3\xA9.txt"}, LogType::success));
    for (const LogLine line : run.result.logs()) {
        // sanitizeUtf8 changes nothing in valid text, so a message that comes back equal is valid
        // UTF-8.
        EXPECT_EQ(sanitizeUtf8(line.message()), line.message());
    }
    EXPECT_EQ(readFile(root / renamed), "P");
    EXPECT_EQ(readFile(root / badName), "already here");
    bool progressShown = false;
    for (const FlattenProgress& p : run.progress) {
        EXPECT_EQ(sanitizeUtf8(p.currentFile()), p.currentFile()) << "progress text is UTF-8";
        // A run may report progress many times, so it is enough that one report shows the photo,
        // with its invalid byte replaced.
        progressShown = progressShown || p.currentFile() == "photo" + replacementCharacter + ".jpg";
    }
    EXPECT_TRUE(progressShown);

    ASSERT_TRUE(run.result.undoLogPath().has_value());
    nlohmann::json log;
    // The parser rejects strings that are not valid UTF-8, so the names cannot stand in the log as
    // raw bytes. The undo below then shows that the exact bytes can still be recovered from it.
    ASSERT_NO_THROW(log = readJson(*run.result.undoLogPath())) << "the log is valid JSON";
    EXPECT_EQ(log["entries"].size(), 2u);

    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), 2);
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_EQ(snapshot(root, false), before);
    EXPECT_EQ(readFile(root / badFolder / badName), "P");
    // The undo line runs the other way: from the numbered name back to the original one.
    EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, renamed, badName}, LogType::success));
    for (const LogLine line : undo.result.logs()) {
        EXPECT_EQ(sanitizeUtf8(line.message()), line.message());
    }
}

TEST_F(NonUtf8Names, DryRunLinesReplaceInvalidBytes)
{
    QM_SKIP_WITHOUT_BYTE_NAMES();
    write("d\xFE/x\xFF.bin", "X");
    FlattenOptions o = options();
    o.dryRun = true;
    o.organizeByCategory = true;
    RunOutcome run = runFlatten(o);
    EXPECT_TRUE(linesAre(run.result.logs(),
                         {{LogKind::dryRunBanner},
                          {LogKind::wouldPlace, asLogged(root, "d\xFE/x\xFF.bin"), asLogged(root, "Others/x\xFF.bin")},
                          {LogKind::wouldRemoveFolders}}));
    // A dry run counts the folder that would go, here the one holding only the moved file.
    EXPECT_EQ(run.result.details().foldersRemoved, 1);
    for (const LogLine line : run.result.logs()) {
        EXPECT_EQ(sanitizeUtf8(line.message()), line.message());
    }
}

// --- links at the target path --------------------------------------------------------------------

class LinkAtTarget : public EngineTest {};

// A dangling link is an awkward obstacle: a check that follows it finds nothing, yet the name is
// taken. In all six combinations of mode and strategy the file has to fail, with the link, the
// missing target and the original left as they were.
TEST_F(LinkAtTarget, DanglingLinkIsNeitherReplacedNorWrittenThrough)
{
    QM_SKIP_WITHOUT_SYMLINKS();
    const fs::path ghost = work() / "ghost.jpg"; // its folder exists, so writing through would create it
    for (FlattenMode mode : {FlattenMode::move, FlattenMode::copy}) {
        for (ConflictStrategy strategy :
             {ConflictStrategy::autoRename, ConflictStrategy::skip, ConflictStrategy::overwrite}) {
            SCOPED_TRACE(toString(mode) + " " + toString(strategy));
            // The tree is built anew for each combination, so no run starts from what an earlier
            // one left behind.
            fs::remove_all(root);
            write("sub/a.jpg", "A");
            fs::create_symlink(ghost, root / "a.jpg");

            FlattenOptions o;
            o.sourcePath = root;
            // Only the file in "sub" is selected, so the link at the top is purely an obstacle and
            // not an input itself.
            o.selectedPaths = {root / "sub" / "a.jpg"};
            o.mode = mode;
            o.conflictStrategy = strategy;
            RunOutcome run = runFlatten(o);

            // Even the skip strategy counts this as a failure and not as a skipped file.
            expectCounts(run.result, 0, 0, 1);
            EXPECT_TRUE(
                oneLine(run.result.logs(), {LogKind::failed, "a.jpg", "a.jpg", ErrorCheck::any()}, LogType::error));
            EXPECT_TRUE(fs::is_symlink(root / "a.jpg"));
            EXPECT_EQ(fs::read_symlink(root / "a.jpg"), ghost);
            // symlink_status looks at the entry itself, so this would also notice a link made at
            // the ghost's place.
            EXPECT_FALSE(fs::exists(fs::symlink_status(ghost)));
            EXPECT_EQ(readFile(root / "sub" / "a.jpg"), "A");
            // Nothing was placed, so there is nothing to undo and no log.
            EXPECT_FALSE(run.result.undoLogPath().has_value());
        }
    }
}

// Here the link leads to an existing file, so the usual conflict strategies apply: autoRename
// takes "a (1).jpg", skip leaves the file alone, and overwrite may replace the link or fail. The
// file behind the link keeps its content in each case.
TEST_F(LinkAtTarget, LinkToAFileCountsAsTakenAndItsTargetIsNeverChanged)
{
    QM_SKIP_WITHOUT_SYMLINKS();
    const fs::path precious = work() / "precious.jpg";
    writeFile(precious, "precious");
    for (FlattenMode mode : {FlattenMode::move, FlattenMode::copy}) {
        for (ConflictStrategy strategy :
             {ConflictStrategy::autoRename, ConflictStrategy::skip, ConflictStrategy::overwrite}) {
            SCOPED_TRACE(toString(mode) + " " + toString(strategy));
            // remove_all deletes the link and not what it points to, so the precious file lives
            // through the reset.
            fs::remove_all(root);
            write("sub/a.jpg", "A");
            fs::create_symlink(precious, root / "a.jpg");

            FlattenOptions o;
            o.sourcePath = root;
            o.selectedPaths = {root / "sub" / "a.jpg"};
            o.mode = mode;
            o.conflictStrategy = strategy;
            RunOutcome run = runFlatten(o);

            EXPECT_EQ(readFile(precious), "precious");
            if (strategy == ConflictStrategy::autoRename) {
                expectCounts(run.result, 1, 0, 0);
                EXPECT_EQ(readFile(root / "a (1).jpg"), "A");
                EXPECT_TRUE(fs::is_symlink(root / "a.jpg"));
            } else if (strategy == ConflictStrategy::skip) {
                expectCounts(run.result, 0, 1, 0);
                EXPECT_TRUE(fs::is_symlink(root / "a.jpg"));
            } else {
                // Either the link itself is replaced by the file or the file fails; never both
                // lost, never written through.
                EXPECT_EQ(run.result.processed() + run.result.errors(), 1);
                // Without symlink_status the link would be followed and the old link to a regular
                // file would pass for the moved file.
                bool fileInPlace = fs::is_regular_file(fs::symlink_status(root / "a.jpg"));
                bool stillInSub = fs::exists(root / "sub" / "a.jpg");
                // A copy leaves its original in place anyway, so this matters most for a move,
                // where the only copy of the content could get lost.
                EXPECT_TRUE(fileInPlace || stillInSub);
                if (fileInPlace) {
                    EXPECT_EQ(readFile(root / "a.jpg"), "A");
                }
            }
        }
    }
}

// --- moves across file systems ------------------------------------------------------------------

class CrossDevice : public EngineTest {
protected:
    // A second file system is not there on every machine. If noOtherFileSystem gives a reason, the
    // test is skipped with it and its body does not run.
    void SetUp() override
    {
        if (const auto reason = noOtherFileSystem(root)) {
            GTEST_SKIP() << *reason;
        }
        m_other.emplace(otherFileSystem());
    }
    // Valid only after SetUp has filled m_other, which holds in every test body, since a skip in
    // SetUp keeps the body from running.
    fs::path other() const { return m_other->path(); }

    // Optional because the folder can be made only once SetUp knows that there is another file
    // system. It then lasts as long as the fixture.
    std::optional<TempTree> m_other;
};

// A rename cannot cross file systems, so the move has to copy the content and delete the original.
// Time and permissions do not come along by themselves as they do with a rename, and the undo
// makes the same trip in the other direction.
TEST_F(CrossDevice, MoveCopiesCompletelyKeepsTimeAndModeAndUndoBringsItBack)
{
    // 3 MiB and 17 bytes: the odd rest means that a copy in blocks of a power of two ends with a
    // short block, which must not be dropped or padded.
    const std::string big(3 * 1024 * 1024 + 17, 'q');
    write("sub/big.bin", big);
    write("sub/small.txt", "S");
    fs::last_write_time(root / "sub" / "big.bin", fixedTime());
    fs::permissions(root / "sub" / "big.bin", movedMode);
    const fs::path dest = other() / "out";

    RunOutcome run = runFlatten(options(dest));

    expectCounts(run.result, 2, 0, 0);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::placed, "big.bin", "big.bin"}, LogType::success));
    EXPECT_FALSE(fs::exists(root / "sub" / "big.bin"));
    ASSERT_TRUE(fs::exists(dest / "big.bin"));
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of text on a failure.
    EXPECT_TRUE(readFile(dest / "big.bin") == big);
    EXPECT_EQ(fs::last_write_time(dest / "big.bin"), fixedTime());
    EXPECT_EQ(fs::status(dest / "big.bin").permissions(), movedMode);
    // Comparing the full set of names also shows that no temporary file stays beside the results.
    EXPECT_EQ(namesIn(dest), (std::set<std::string>{"big.bin", "small.txt"}));

    ASSERT_TRUE(run.result.undoLogPath().has_value());
    UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.restored(), 2);
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_TRUE(readFile(root / "sub" / "big.bin") == big);
    EXPECT_EQ(fs::last_write_time(root / "sub" / "big.bin"), fixedTime());
    EXPECT_EQ(fs::status(root / "sub" / "big.bin").permissions(), movedMode);
    // The undo takes the files out again but leaves the destination folder itself.
    EXPECT_TRUE(fs::is_empty(dest));
    makeWritable(root / "sub" / "big.bin");
}

// The copy can succeed here, and only the deletion of the original is refused. Keeping both would
// leave a duplicate that no undo entry covers, so the copy has to go and the file counts as
// failed.
TEST_F(CrossDevice, OldFileThatCannotBeDeletedFailsTheFileButKeepsIt)
{
    write("sub/a.txt", "A");
    const fs::path dest = other() / "out";
    const Unmovable lock(root / "sub", root / "sub" / "a.txt");
    QM_REQUIRE_UNMOVABLE(lock);

    FlattenOptions o = options(dest);
    // Deleting the source is asked for on purpose, to show that a failed file calls it off.
    o.deleteSource = true;
    RunOutcome run = runFlatten(o);

    expectCounts(run.result, 0, 0, 1);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::failed, "a.txt", "a.txt", ErrorCheck::any()}, LogType::error));
    EXPECT_EQ(readFile(root / "sub" / "a.txt"), "A");
    EXPECT_FALSE(fs::exists(dest / "a.txt")) << "the copy of a file whose original stays is removed again";
    EXPECT_FALSE(run.result.undoLogPath().has_value()) << "a failed file gets no undo entry";
    EXPECT_TRUE(fs::exists(root)) << "no deletion of the source after a failure";
}

// --- partial copies -------------------------------------------------------------------------------

#ifndef _WIN32
/// Caps the size of files this process may write, for its lifetime.
class FileSizeLimit {
public:
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead, and that error is what the tests want to
    // provoke.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit limited = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limited.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // Undoes the constructor in reverse order: the limit goes back first, so no write can meet the
    // cap once the old signal handling is in force.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // To be checked before the run: without a working cap the copy would succeed and the test
    // would fail for an unrelated reason.
    bool ok() const { return m_ok; }

private:
    struct rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};
#else
// Windows has no limit on the size of the files a process writes.
class FileSizeLimit {
public:
    // Takes the place of the real class so that the test bodies compile on Windows too, where they
    // are skipped before they get here.
    explicit FileSizeLimit(std::uintmax_t) {}
    bool ok() const { return false; }
};
#endif
#define QM_SKIP_WITHOUT_FILE_SIZE_LIMIT()                                                                              \
    QM_SKIP_ON_WINDOWS("needs a cap on the size of the files this process writes (setrlimit)")

class PartialCopy : public EngineTest {};

// The 2 MiB file breaks off at the cap of 256 KiB, while the small one stays below it. So one copy
// fails midway and the other must still be made in the same run.
TEST_F(PartialCopy, FailedCopyLeavesNoPartialFileAndTheOriginalIntact)
{
    QM_SKIP_WITHOUT_FILE_SIZE_LIMIT();
    const std::string big(2 * 1024 * 1024, 'b');
    write("sub/big.bin", big);
    write("sub/small.txt", "S");
    const fs::path dest = work() / "out";
    fs::create_directories(dest);

    FlattenOptions o = options(dest);
    o.mode = FlattenMode::copy;
    // The lambda ends the cap together with the run, before the checks below. The cap holds for
    // the whole process, so everything else written during the run has to fit under it as well.
    RunOutcome run = [&] {
        FileSizeLimit limit(256 * 1024);
        if (!limit.ok()) {
            // Thrown because an ASSERT macro returns without a value and so cannot be used in a
            // lambda that returns a RunOutcome.
            throw std::runtime_error("setrlimit failed");
        }
        return runFlatten(o);
    }();

    expectCounts(run.result, 1, 0, 1);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::failed, "big.bin", "big.bin", ErrorCheck::any()}, LogType::error));
    EXPECT_EQ(namesIn(dest), std::set<std::string>{"small.txt"}) << "no partial copy or temporary file is left";
    EXPECT_TRUE(readFile(root / "sub" / "big.bin") == big);
}

class PartialCrossDeviceMove : public EngineTest {};

// The same break at 256 KiB, but in a move, where the original is deleted after the copy. A
// partial copy must not count as done, or the only full content would be lost.
TEST_F(PartialCrossDeviceMove, FailedCopyAcrossFileSystemsKeepsTheOriginal)
{
    QM_SKIP_WITHOUT_FILE_SIZE_LIMIT();
    if (const auto reason = noOtherFileSystem(root)) {
        GTEST_SKIP() << *reason;
    }
    TempTree other(otherFileSystem());
    const std::string big(2 * 1024 * 1024, 'm');
    write("sub/big.bin", big);
    const fs::path dest = other / "out";
    fs::create_directories(dest);

    RunOutcome run = [&] {
        FileSizeLimit limit(256 * 1024);
        if (!limit.ok()) {
            throw std::runtime_error("setrlimit failed");
        }
        return runFlatten(options(dest));
    }();

    expectCounts(run.result, 0, 0, 1);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::failed, "big.bin", "big.bin", ErrorCheck::any()}, LogType::error));
    EXPECT_TRUE(fs::is_empty(dest)) << "no partial copy is left on the other file system";
    ASSERT_TRUE(fs::exists(root / "sub" / "big.bin"));
    EXPECT_TRUE(readFile(root / "sub" / "big.bin") == big);
}

// --- copies keep time and mode ----------------------------------------------------------------------

class CopyAttributes : public EngineTest {};

// The two files differ in time, by five hours, and in permissions, so one fixed value for both
// cannot pass.
TEST_F(CopyAttributes, CopyKeepsModificationTimeAndPermissions)
{
    write("sub/a.sh", "#!/bin/sh\n");
    write("sub/b.txt", "B");
    fs::last_write_time(root / "sub" / "a.sh", fixedTime());
    fs::last_write_time(root / "sub" / "b.txt", fixedTime() + std::chrono::hours(5));
    fs::permissions(root / "sub" / "a.sh", copiedModes[0]);
    fs::permissions(root / "sub" / "b.txt", copiedModes[1]);

    FlattenOptions o = options(work() / "out");
    o.mode = FlattenMode::copy;
    RunOutcome run = runFlatten(o);
    expectCounts(run.result, 2, 0, 0);
    EXPECT_EQ(fs::last_write_time(work() / "out" / "a.sh"), fixedTime());
    EXPECT_EQ(fs::last_write_time(work() / "out" / "b.txt"), fixedTime() + std::chrono::hours(5));
    EXPECT_EQ(fs::status(work() / "out" / "a.sh").permissions(), copiedModes[0]);
    EXPECT_EQ(fs::status(work() / "out" / "b.txt").permissions(), copiedModes[1]);
    // The copies took over the permissions of their originals, so they too may be read-only by
    // now.
    for (const fs::path& file : plainFilesBelow(work())) {
        makeWritable(file);
    }
}

// --- files and folders that refuse changes ----------------------------------------------------------

class LockedFiles : public EngineTest {};

// Source and target lie on the same file system here, so the refusal has to be reported as it is.
// Turning it into a copy would leave the file in both places.
TEST_F(LockedFiles, FileThatCannotBeMovedIsReportedAndTheRunGoesOn)
{
    write("locked/a.txt", "A");
    write("free/b.txt", "B");
    const Unmovable lock(root / "locked", root / "locked" / "a.txt");
    QM_REQUIRE_UNMOVABLE(lock);

    RunOutcome run = runFlatten(options());

    expectCounts(run.result, 1, 0, 1);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::failed, "a.txt", "a.txt", ErrorCheck::any()}, LogType::error));
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::placed, "b.txt", "b.txt"}, LogType::success));
    EXPECT_EQ(readFile(root / "locked" / "a.txt"), "A");
    EXPECT_FALSE(fs::exists(root / "a.txt")) << "a refused rename is not turned into a copy";
    EXPECT_EQ(readFile(root / "b.txt"), "B");
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
    ASSERT_EQ(entries.size(), 1u);
    // Only the file that moved is in the log, so an undo never touches the one that stayed.
    EXPECT_EQ(entries[0]["src"], asLogged(root, "free/b.txt"));
}

TEST_F(LockedFiles, EmptyFolderThatCannotBeRemovedGivesAWarningAndIsNotCounted)
{
    write("sub/a.jpg", "A");
    fs::create_directories(root / "locked" / "empty");
    const Unmovable lock(root / "locked", root / "locked" / "empty");
    QM_REQUIRE_UNMOVABLE(lock);

    RunOutcome run = runFlatten(options());

    // "locked/empty" cannot be removed and gets the warning. "locked" still holds "empty", so it
    // is passed over as a folder with content: no warning for it, and it is not counted.
    expectCounts(run.result, 1, 0, 0);
    EXPECT_TRUE(
        linesAre(run.result.logs(), {{LogKind::placed, "a.jpg", "a.jpg"},
                                     {LogKind::folderNotRemoved, asLogged(root, "locked/empty"), {}, ErrorCheck::any()},
                                     {LogKind::foldersRemoved}}));
    // Index 1 is the second of the three lines expected above, the folder warning.
    EXPECT_EQ(run.result.logs()[1].type(), LogType::warning);
    // The one removed folder is "sub", which became empty when its file moved out.
    EXPECT_EQ(run.result.details().foldersRemoved, 1);
    EXPECT_TRUE(fs::is_directory(root / "locked" / "empty"));
}

TEST_F(LockedFiles, SourceFolderThatCannotBeDeletedGivesAWarning)
{
    write("sub/a.txt", "A");
    write("keep/stay.txt", "S");
    const fs::path dest = work() / "out";
    // Neither the trash nor a deletion can take a folder that cannot be renamed.
    const Unmovable lock(root, root);
    QM_REQUIRE_UNMOVABLE(lock);

    FlattenOptions o = options(dest);
    // Only one file is selected, so "keep/stay.txt" is still in the source when its deletion is
    // tried, and the checks below can show that it survives.
    o.selectedPaths = {root / "sub" / "a.txt"};
    o.deleteSource = true;
    RunOutcome run = runFlatten(o);

    // The file itself was placed, so the refused deletion shows up as a warning and not in the
    // error count.
    expectCounts(run.result, 1, 0, 0);
    ASSERT_FALSE(run.result.logs().empty());
    EXPECT_EQ(run.kinds().front(), LogKind::placed);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::placed, "a.txt", "a.txt"}, LogType::success));
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::sourceNotDeleted}, LogType::warning));
    EXPECT_EQ(readFile(root / "keep" / "stay.txt"), "S");
    EXPECT_EQ(readFile(dest / "a.txt"), "A");
    // The move took place and can be undone, whatever became of the source folder.
    EXPECT_TRUE(run.result.undoLogPath().has_value());
}

// Without a destination no file can be placed, so the run throws FlattenError instead of reporting
// each file, before it has moved a file or left a log.
TEST_F(LockedFiles, LockedDestinationParentFailsTheWholeRun)
{
    write("sub/a.txt", "A");
    QM_SKIP_ON_WINDOWS("no attribute there keeps entries from being made in a folder, and wine does not check "
                       "access lists");
    fs::create_directories(work() / "parent");
    // Locked only after "parent" exists and while "out" is still missing, so it is the creation of
    // "out" that gets refused.
    Immutable lock(work() / "parent");
    QM_REQUIRE_IMMUTABLE(lock);
    EXPECT_THROW(runFlatten(options(work() / "parent" / "out")), FlattenError);
    EXPECT_EQ(readFile(root / "sub" / "a.txt"), "A");
    EXPECT_TRUE(logFiles().empty());
}

// --- name length ----------------------------------------------------------------------------------

class LongNames : public EngineTest {};

// Both long names exist at the top as well as in "sub", so each needs " (1)", which adds four
// characters. One result fits the common limit of 255 bytes per name and the other does not.
TEST_F(LongNames, RenameThatWouldExceedTheNameLimitFailsOnlyThatFile)
{
    const std::string tooLong = std::string(251, 'a') + ".jpg"; // 255 bytes; "(1)" makes it 259
    const std::string fits = std::string(247, 'b') + ".jpg";    // 251 bytes; "(1)" makes it 255
    ASSERT_EQ(tooLong.size(), 255u);
    write(tooLong, "top a");
    write("sub/" + tooLong, "sub a");
    write(fits, "top b");
    write("sub/" + fits, "sub b");
    write("sub/ok.txt", "ok");

    RunOutcome run = runFlatten(options());

    // The two processed files are the shorter long name and "ok.txt"; the failure stops neither of
    // them.
    expectCounts(run.result, 2, 0, 1);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::failed, tooLong, {}, ErrorCheck::any()}, LogType::error));
    EXPECT_EQ(readFile(root / "sub" / tooLong), "sub a");
    EXPECT_EQ(readFile(root / tooLong), "top a");
    EXPECT_EQ(readFile(root / (std::string(247, 'b') + " (1).jpg")), "sub b");
    EXPECT_EQ(readFile(root / fits), "top b");
    EXPECT_EQ(readFile(root / "ok.txt"), "ok");
    // The folder still holds the file that failed, so it must not be cleaned away.
    EXPECT_TRUE(fs::is_directory(root / "sub"));
}

// --- many files of one name ------------------------------------------------------------------------

/// Follows the log entries in order and checks that each file took the first name not yet taken
/// in its target folder, given the names there before the run.
void expectFirstFreeNames(const nlohmann::json& entries, std::map<fs::path, std::set<std::string>> taken)
{
    for (const auto& entry : entries) {
        fs::path src = pathFromUtf8(entry["src"].get<std::string>());
        fs::path dest = pathFromUtf8(entry["dest"].get<std::string>());
        // The map is the function's own copy and grows with each entry. Its keys must be spelled
        // as the log spells the target folders: an unknown key silently starts with an empty set,
        // and names taken before the run would be expected again.
        std::set<std::string>& names = taken[dest.parent_path()];
        std::string name = utf8FromPath(src.filename());
        std::string ext(extensionOf(name));
        // The extension includes its dot. "cover (3).jpg" gives the base "cover (3)", so its next
        // name is "cover (3) (1).jpg", and a name without an extension gets its number at the end.
        std::string base = name.substr(0, name.size() - ext.size());
        std::string expected = name;
        // With "a.jpg" and "a (2).jpg" taken, the first file gets "a (1).jpg" and the next one "a
        // (3).jpg".
        for (int n = 1; names.count(expected); ++n) {
            expected = base + " (" + std::to_string(n) + ")" + ext;
        }
        EXPECT_EQ(utf8FromPath(dest.filename()), expected) << "for " << src;
        // From here on the name is taken for later entries, which is why the entries have to be in
        // the order in which the files were placed.
        names.insert(expected);
    }
}

// Looks only at the direct entries and leaves folders out, since the numbering concerns the files
// of one target folder.
std::set<std::string> topNames(const fs::path& dir)
{
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        if (!e.is_directory()) {
            out.insert(utf8FromPath(e.path().filename()));
        }
    }
    return out;
}

class ManySameNames : public EngineTest {};

TEST_F(ManySameNames, GapsInTheNumberingAreFilledFirst)
{
    write("a.jpg", "top");
    write("a (2).jpg", "top2");
    for (int i = 1; i <= 3; ++i) {
        write("sub" + std::to_string(i) + "/a.jpg", "s" + std::to_string(i));
    }
    RunOutcome run = runFlatten(options());
    expectCounts(run.result, 3, 0, 0);
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
    ASSERT_EQ(entries.size(), 3u);
    // The numbers 1, 3 and 4, because 2 is taken from the start.
    const char* finals[] = {"a (1).jpg", "a (3).jpg", "a (4).jpg"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i]["dest"], asLogged(root, finals[i]));
        // The test does not rely on which subfolder comes first: it reads the folder from the log
        // entry. For "sub2", substr(3) gives "2", so the file must contain "s2".
        std::string sub = utf8FromPath(pathFromUtf8(entries[i]["src"].get<std::string>()).parent_path().filename());
        EXPECT_EQ(readFile(root / finals[i]), "s" + sub.substr(3));
    }
    EXPECT_EQ(readFile(root / "a.jpg"), "top");
    EXPECT_EQ(readFile(root / "a (2).jpg"), "top2");
}

TEST_F(ManySameNames, LongRunsOfEqualNamesAcrossFamiliesAndFoldersKeepTheFirstFreeName)
{
    // Pre-existing names with gaps, equal bases with different extensions, names that look
    // numbered themselves, and category folders as separate targets.
    write("Images/cover.jpg", "x");
    write("Images/cover (1).jpg", "x");
    write("Images/cover (5).jpg", "x");
    write("Others/cover", "x");
    write("Images/cover.png", "x");
    // Makes 600 files: 400 named "cover.jpg", 134 "cover.png", 58 plain "cover" and 8 "cover
    // (3).jpg".
    for (int i = 0; i < 400; ++i) {
        std::string album = "album" + std::to_string(i) + "/";
        write(album + "cover.jpg", "jpg" + std::to_string(i));
        if (i % 3 == 0) {
            write(album + "cover.png", "png" + std::to_string(i));
        }
        if (i % 7 == 0) {
            write(album + "cover", "bare" + std::to_string(i));
        }
        // These compete with the numbers given to the plain "cover.jpg" files, so whichever comes
        // first takes "cover (3).jpg" and the other has to move on.
        if (i % 50 == 0) {
            write(album + "cover (3).jpg", "numbered" + std::to_string(i));
        }
    }
    // Keyed as the log writes the folders.
    std::map<fs::path, std::set<std::string>> taken = {
        {pathFromUtf8(asLogged(root, "Images")), topNames(root / "Images")},
        {pathFromUtf8(asLogged(root, "Others")), topNames(root / "Others")}};
    // Counted before the run: 605 files, the 600 from the loop and the 5 written into the category
    // folders.
    const size_t filesBefore = plainFilesBelow(root).size();

    FlattenOptions o = options();
    o.organizeByCategory = true;
    RunOutcome run = runFlatten(o);

    EXPECT_EQ(run.result.errors(), 0);
    // The 5 files already lying in their category folders are not moved, so 600 files are
    // processed and 600 entries are logged.
    EXPECT_EQ(run.result.processed(), static_cast<std::int64_t>(filesBefore - 5));
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
    EXPECT_EQ(entries.size(), filesBefore - 5);
    // The names are recomputed from the log, so the check holds for any order in which the run
    // visits the albums.
    expectFirstFreeNames(entries, taken);
    EXPECT_EQ(plainFilesBelow(root).size(), filesBefore) << "no file lost";
    for (const auto& entry : entries) {
        EXPECT_TRUE(fs::exists(pathFromUtf8(entry["dest"].get<std::string>())));
    }
}

} // namespace
