// Undo takes back only the run's own files: another file that now has the name the run used, a
// copy rewritten since, or a trash item that merely has the name the run's item had, is left
// alone with an error; and an undo that was killed half way finishes the job when run again.

#include "engine_test_support.h"

#include "platform/trash.h"
#include "record/undo_journal.h"
#include "record/undo_log.h"
#include "record/undo_log_reader.h"
#include "undo/undo_progress.h"

#include <gtest/gtest.h>

namespace qmtest {
namespace {

class UndoIdentity : public EngineTest {
protected:
    /// The home trash's items and records (POSIX), for tests that empty it or plant in it.
    fs::path trashFiles() const { return trashDir() / "files"; }
    fs::path trashInfo() const { return trashDir() / "info"; }
    /// Flattens sub/a.txt, sub/b.txt and sub/c.txt (holding "A", "B", "C") in place; the run's log.
    fs::path flattenThreeFiles() { return flattenFiles({{"sub/a.txt", "A"}, {"sub/b.txt", "B"}, {"sub/c.txt", "C"}}); }
};

TEST_F(UndoIdentity, AnotherFileAtTheRunsNameIsLeftAloneAndStaysInTheLog)
{
    // Under wine a file made in the place of a removed one gets its file index and times.
    QM_SKIP_ON_WINDOWS("wine gives a new file the identity of the one it replaces");
    write("sub/a.txt", "mine");
    write("sub/b.txt", "B");
    RunOutcome run = runFlatten(options());
    ASSERT_TRUE(run.result.undoLogPath());
    // Someone deletes the run's file and puts their own under its name.
    fs::remove(root / "a.txt");
    writeFile(root / "a.txt", "someone else's");

    UndoOutcome undo = runUndo(*run.result.undoLogPath());

    EXPECT_EQ(undo.result.restored(), 1);
    EXPECT_EQ(undo.result.errors(), 1);
    EXPECT_TRUE(oneLine(undo.result.logs(),
                        {LogKind::undoFailed, "a.txt", "a.txt", ErrorCheck::startingWith("the file at ")},
                        LogType::error));
    EXPECT_EQ(readFile(root / "a.txt"), "someone else's");
    EXPECT_FALSE(fs::exists(root / "sub" / "a.txt"));
    EXPECT_EQ(readFile(root / "sub" / "b.txt"), "B");
    EXPECT_TRUE(fs::exists(*run.result.undoLogPath())) << "the entry stays for a later undo";
}

TEST_F(UndoIdentity, CopyRewrittenWithTheSameSizeAndItsTimeResetIsKept)
{
    write("sub/a.txt", "original");
    FlattenOptions o = options(work() / "out");
    o.mode = FlattenMode::copy;
    RunOutcome run = runFlatten(o);
    ASSERT_TRUE(run.result.undoLogPath());
    const fs::path copy = work() / "out" / "a.txt";
    const auto time = fs::last_write_time(copy);
    writeFile(copy, "EDITED!!"); // same size, rewritten in place
    fs::last_write_time(copy, time);

    UndoOutcome undo = runUndo(*run.result.undoLogPath());

    EXPECT_EQ(undo.result.errors(), 1);
    EXPECT_TRUE(oneLine(undo.result.logs(),
                        {LogKind::undoFailed, "a.txt", "a.txt", "the copy was changed after the run, so it is kept"},
                        LogType::error));
    EXPECT_EQ(readFile(copy), "EDITED!!");
}

#ifndef _WIN32
// After the user emptied the trash, another item may have the trash name the replaced file had.
TEST_F(UndoIdentity, ReplacedFileIsTakenBackOnlyAsTheItemTheRunSentToTheTrash)
{
    write("a.txt", "replaced");
    write("sub/a.txt", "new");
    FlattenOptions o = options();
    o.conflictStrategy = ConflictStrategy::overwrite;
    RunOutcome run = runFlatten(o);
    ASSERT_EQ(run.result.processed(), 1);
    ASSERT_TRUE(fs::exists(trashFiles() / "a.txt"));

    // Emptied, and an unrelated item of the same name trashed since.
    fs::remove_all(trashFiles() / "a.txt");
    fs::remove(trashInfo() / "a.txt.trashinfo");
    writeFile(trashFiles() / "a.txt", "unrelated");
    writeFile(trashInfo() / "a.txt.trashinfo",
              "[Trash Info]\nPath=/elsewhere/a.txt\nDeletionDate=2026-01-01T00:00:00\n");

    UndoOutcome undo = runUndo(*run.result.undoLogPath());

    EXPECT_EQ(undo.result.errors(), 1);
    EXPECT_TRUE(oneLine(undo.result.logs(),
                        {LogKind::undoFailed, "a.txt", "a.txt", "the replaced file is no longer in the trash"},
                        LogType::error));
    EXPECT_EQ(readFile(root / "sub" / "a.txt"), "new") << "the run's own file went back";
    EXPECT_FALSE(fs::exists(root / "a.txt"));
    EXPECT_EQ(readFile(trashFiles() / "a.txt"), "unrelated");
    EXPECT_TRUE(fs::exists(trashInfo() / "a.txt.trashinfo"));
}

// A log whose "replacedInTrash" was edited to name a file outside any trash takes nothing.
TEST_F(UndoIdentity, ReplacedPathOutsideATrashIsNeverTaken)
{
    writeFile(work() / "files" / "precious.txt", "precious");
    writeFile(work() / "info" / "precious.txt.trashinfo", "[Trash Info]\nPath=" + asLogged(root, "x.txt") + "\n");
    fs::create_directories(logDir());
    const fs::path log = logDir() / "undo_5.json";
    writeFile(log, "{\"mode\":\"move\",\"root\":" + jsonPath(root) + ",\"dest\":" + jsonPath(root) +
                       ",\"entries\":[{\"src\":" + jsonPath(root / "sub" / "x.txt") +
                       ",\"dest\":" + jsonPath(root / "x.txt") +
                       ",\"mode\":\"move\",\"replacedInTrash\":" + jsonPath(work() / "files" / "precious.txt") + "}]}");
    write("x.txt", "X");

    UndoOutcome undo = runUndo(log);

    EXPECT_EQ(undo.result.errors(), 1);
    EXPECT_EQ(readFile(work() / "files" / "precious.txt"), "precious");
    EXPECT_EQ(readFile(root / "sub" / "x.txt"), "X");
}
#endif

// An undo killed half way left some files back already; run again, it counts them as restored
// instead of failing on them for good, and finishes the rest.
TEST_F(UndoIdentity, UndoKilledHalfWayFinishesWhenRunAgain)
{
    for (int i = 0; i < 6; ++i) {
        write("sub" + std::to_string(i) + "/f" + std::to_string(i) + ".txt", std::to_string(i));
    }
    const auto before = snapshot(root);
    RunOutcome run = runFlatten(options());
    ASSERT_EQ(run.result.processed(), 6);
    const fs::path log = *run.result.undoLogPath();
    // What the killed undo did: the last three entries are back (undo goes last entry first).
    const auto entries = readJson(log)["entries"];
    for (std::size_t i = 3; i < 6; ++i) {
        const fs::path src = pathFromUtf8(entries[i]["src"].get<std::string>());
        fs::create_directories(src.parent_path());
        fs::rename(pathFromUtf8(entries[i]["dest"].get<std::string>()), src);
    }

    UndoOutcome undo = runUndo(log);

    EXPECT_EQ(undo.result.restored(), 6) << ::testing::PrintToString(undo.messages());
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(logFiles().empty()) << "nothing is left to undo, and no record of the undo stays";
}

// An undo killed while it copied a file back across file systems leaves a temporary copy, or a
// complete copy with the run's file still at its place: the next undo cleans up and finishes.
TEST_F(UndoIdentity, CopyBackAcrossFileSystemsKilledHalfWayIsFinishedCleanly)
{
    if (const auto reason = noOtherFileSystem(root)) {
        GTEST_SKIP() << *reason;
    }
    TempTree other(otherFileSystem());
    write("sub/a.txt", "A");
    write("sub/b.txt", "B");
    RunOutcome run = runFlatten(options(other.path()));
    ASSERT_EQ(run.result.processed(), 2);
    const fs::path log = *run.result.undoLogPath();
    const auto entries = readJson(log)["entries"];
    ASSERT_EQ(entries.size(), 2u);

    // The killed undo: the last entry was copied back whole but not yet deleted at the
    // destination; the one before had its temporary copy half written. Its record says so.
    const fs::path lastSrc = pathFromUtf8(entries[1]["src"].get<std::string>());
    const fs::path lastDest = pathFromUtf8(entries[1]["dest"].get<std::string>());
    ASSERT_FALSE(fileops::copyFile(lastDest, lastSrc, /*replace=*/false, /*durable=*/true));
    const fs::path firstSrc = pathFromUtf8(entries[0]["src"].get<std::string>());
    const fs::path part = firstSrc.parent_path() / ".quillmere-0123456789abcdef.part";
    writeFile(part, "half");
    {
        std::unique_ptr<detail::UndoProgress> progress;
        ASSERT_FALSE(detail::UndoProgress::open(log, progress));
        progress->beginCopy(1, lastSrc.parent_path() / ".quillmere-fedcba9876543210.part");
        progress->beginCopy(0, part);
    } // killed: the record stays

    UndoOutcome undo = runUndo(log);

    EXPECT_EQ(undo.result.restored(), 2) << ::testing::PrintToString(undo.messages());
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_EQ(readFile(root / "sub" / "a.txt"), "A");
    EXPECT_EQ(readFile(root / "sub" / "b.txt"), "B");
    EXPECT_FALSE(fs::exists(part));
    EXPECT_TRUE(fs::is_empty(other.path()));
    EXPECT_TRUE(logFiles().empty());
}

// An undo killed half-way recorded the entries it restored: the next one counts them restored
// from that record, without asking the disk about them again, and goes on with the rest; what
// its record says it only began is looked at again.
TEST_F(UndoIdentity, UndoRunAgainTakesTheEntriesItRestoredFromItsRecord)
{
    const fs::path log = flattenThreeFiles();
    ASSERT_FALSE(log.empty());
    // The killed undo put c.txt back (its folder made again) and began b.txt without getting to
    // move it.
    fs::create_directory(root / "sub");
    fs::rename(root / "c.txt", root / "sub" / "c.txt");
    {
        std::unique_ptr<detail::UndoProgress> progress;
        ASSERT_FALSE(detail::UndoProgress::open(log, progress));
        progress->begin(2);
        progress->restored(2);
        progress->begin(1);
    } // killed: the record stays
    // Since then the user took the restored file elsewhere: it was restored all the same.
    fs::rename(root / "sub" / "c.txt", work() / "c.txt");

    UndoOutcome undo = runUndo(log);

    EXPECT_EQ(undo.result.restored(), 3) << ::testing::PrintToString(undo.messages());
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_EQ(snapshot(root),
              (std::map<std::string, std::string>{{"sub/", ""}, {"sub/a.txt", "A"}, {"sub/b.txt", "B"}}));
    EXPECT_TRUE(logFiles().empty()) << "nothing is left to undo, and no record of the undo stays";
}

// The record of an undo killed twice still knows what the first one did: each undo carries
// over what it read, without the line a kill cut short, and one with a copy's name is kept too;
// and where the first found the log's entries, which the next takes instead of checking them.
TEST_F(UndoIdentity, RecordOfAnUndoKilledTwiceKeepsWhatTheFirstOneDid)
{
    const fs::path log = flattenThreeFiles();
    ASSERT_FALSE(log.empty());
    for (const bool withCopy : {false, true}) {
        SCOPED_TRACE(withCopy ? "a copy's name on the record" : "indexes alone");
        fs::remove(detail::UndoProgress::pathOf(log));
        {
            std::unique_ptr<detail::UndoProgress> progress = detail::UndoProgress::read(log);
            const detail::UndoRecordReader reader(log, progress->takeCheckedLayout());
            EXPECT_FALSE(reader.tookCheckedLayout());
            ASSERT_FALSE(progress->start(reader.layout()));
            progress->begin(2);
            progress->restored(2);
            if (withCopy) {
                progress->beginCopy(1, root / "sub" / ".quillmere-0123456789abcdef.part");
            } else {
                progress->begin(1);
            }
        } // killed
        // A damaged record may name entries far beyond the log's: they are none of its entries.
        std::ofstream(detail::UndoProgress::pathOf(log), std::ios::app)
            << "{\"entry\":18446744073709551615}\n{\"restored\":4000000000}\n{\"restored\":";
        for (int kill = 0; kill < 2; ++kill) {
            std::unique_ptr<detail::UndoProgress> progress = detail::UndoProgress::read(log);
            const detail::UndoRecordReader reader(log, progress->takeCheckedLayout());
            EXPECT_TRUE(reader.tookCheckedLayout()) << kill;
            ASSERT_FALSE(progress->start(reader.layout())) << kill;
            EXPECT_TRUE(progress->restoredBefore(2)) << kill;
            EXPECT_TRUE(progress->begunBefore(1)) << kill;
            EXPECT_FALSE(progress->restoredBefore(1)) << kill;
            EXPECT_EQ(progress->begunBefore(0), kill > 0) << kill;
            EXPECT_FALSE(progress->begunBefore(18446744073709551615u) || progress->restoredBefore(4000000000)) << kill;
            progress->begin(0); // what the second undo began, after the line the first left cut short
        }                       // killed again each time
    }
}

// A folder the killed undo made again for the files it put back is left as that undo made it:
// owner-only, with the time of its making. Run again, the undo gives it the mode and time the run
// found it with, though none of the files still to go back goes into it.
TEST_F(UndoIdentity, FolderTheKilledUndoMadeGetsItsModeAndTimeWhenRunAgain)
{
    QM_SKIP_ON_WINDOWS("folder modes are POSIX permission bits");
    write("sub/deep/c.txt", "C");
    write("other/a.txt", "A");
    fs::permissions(root / "sub" / "deep", fs::perms(0750));
    const auto foundTime = fs::last_write_time(root / "sub" / "deep") - std::chrono::hours(24);
    fs::last_write_time(root / "sub" / "deep", foundTime);
    RunOutcome run = runFlatten(options());
    ASSERT_EQ(run.result.processed(), 2);
    ASSERT_FALSE(fs::exists(root / "sub"));
    const fs::path log = *run.result.undoLogPath();
    const auto entries = readJson(log)["entries"];
    std::size_t c = 0;
    while (c < entries.size() && !entries[c]["src"].get<std::string>().ends_with("c.txt")) {
        ++c;
    }
    ASSERT_LT(c, entries.size());
    // The killed undo made sub/deep again, owner-only, put c.txt back, and said so.
    fs::create_directories(root / "sub" / "deep");
    fs::permissions(root / "sub" / "deep", fs::perms(0700));
    fs::rename(root / "c.txt", root / "sub" / "deep" / "c.txt");
    {
        std::unique_ptr<detail::UndoProgress> progress;
        ASSERT_FALSE(detail::UndoProgress::open(log, progress));
        progress->begin(c);
        progress->restored(c);
    } // killed: the record stays

    UndoOutcome undo = runUndo(log);

    EXPECT_EQ(undo.result.restored(), 2) << ::testing::PrintToString(undo.messages());
    EXPECT_EQ(undo.result.errors(), 0);
    EXPECT_EQ(readFile(root / "other" / "a.txt"), "A");
    EXPECT_EQ(fs::status(root / "sub" / "deep").permissions(), fs::perms(0750));
    EXPECT_EQ(fs::last_write_time(root / "sub" / "deep"), foundTime);
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(UndoIdentity, SecondUndoOfTheSameLogWhileOneIsGoingIsRefused)
{
    write("sub/a.txt", "A");
    RunOutcome run = runFlatten(options());
    const fs::path log = *run.result.undoLogPath();
    std::unique_ptr<detail::UndoProgress> going;
    ASSERT_FALSE(detail::UndoProgress::open(log, going));

    EXPECT_THROW(runUndo(log), FlattenError);
    EXPECT_TRUE(fs::exists(root / "a.txt"));
    going->finish();
    EXPECT_EQ(runUndo(log).result.restored(), 1);
}

// While a run is going in a folder, a second run there is refused and so is an undo of a run
// there; runs elsewhere and undos of them go on.
TEST_F(UndoIdentity, RunsInOneFolderAreKeptApart)
{
    write("sub/a.txt", "A");
    RunOutcome earlier = runFlatten(options());
    ASSERT_TRUE(earlier.result.undoLogPath());
    write("sub/b.txt", "B");
    const fs::path elsewhere = work() / "elsewhere";
    writeFile(elsewhere / "sub" / "c.txt", "C");

    std::unique_ptr<detail::UndoJournal> going;
    ASSERT_FALSE(
        detail::UndoJournal::start(FlattenMode::move, canonicalPath(root / "sub"), canonicalPath(root / "sub"), going));

    RunOutcome second = runFlatten(options());
    expectCounts(second.result, 0, 0, 1);
    EXPECT_TRUE(oneLine(second.result.logs(),
                        {LogKind::refused, asLogged(root), {}, "Another run is working in this folder."},
                        LogType::error));
    EXPECT_TRUE(fs::exists(root / "sub" / "b.txt"));
    EXPECT_THROW(runUndo(*earlier.result.undoLogPath()), FlattenError);
    EXPECT_TRUE(fs::exists(root / "a.txt"));

    FlattenOptions other;
    other.sourcePath = elsewhere;
    other.allFiles = true;
    EXPECT_EQ(runFlatten(other).result.processed(), 1);

    std::optional<fs::path> none;
    going->finish({}, {}, none);
    EXPECT_EQ(runUndo(*earlier.result.undoLogPath()).result.restored(), 1);
}

// A run killed after it sent the file it replaces to the trash, but before its own file arrived:
// undo brings the replaced file back, whether or not the run got to say where it went.
TEST_F(UndoIdentity, ReplacedFileOfARunKilledBeforeItsOwnFileArrivedComesBack)
{
    for (const bool whereRecorded : {true, false}) {
        SCOPED_TRACE(whereRecorded ? "where it went recorded" : "only which file recorded");
        fs::remove_all(root);
        write("a.txt", "replaced");
        write("sub/a.txt", "new");
        const auto identity = fileops::identityOf(root / "a.txt");
        fs::path trashed;
        ASSERT_FALSE(fileops::moveToTrash(root / "a.txt", trashed));
        std::string journal = detail::encodeJournalHead(FlattenMode::move, canonicalPath(root), canonicalPath(root)) +
                              detail::encodeJournalEntry(root / "sub" / "a.txt", root / "a.txt") +
                              detail::encodeJournalReplacing(identity);
        if (whereRecorded) {
            journal += detail::encodeJournalReplaced(trashed, identity);
        }
        fs::create_directories(logDir());
        writeFile(logDir() / "undo_7.journal", journal);

        UndoOutcome undo = runUndo(logDir() / "undo_7.journal");

        EXPECT_EQ(undo.result.restored(), 1);
        EXPECT_EQ(undo.result.errors(), 0);
        EXPECT_TRUE(oneLine(undo.result.logs(), {LogKind::restored, "a.txt", "a.txt"}, LogType::success));
        EXPECT_EQ(readFile(root / "a.txt"), "replaced");
        EXPECT_EQ(readFile(root / "sub" / "a.txt"), "new");
        EXPECT_FALSE(fs::exists(trashed));
    }
}

#ifndef _WIN32
// The cleanup of dead runs' temporary copies reads only the user's own journals, and removes only
// copies below that run's destination.
TEST_F(UndoIdentity, CleanupOfDeadRunsTouchesOnlyTheirOwnCopies)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a journal to another user";
    }
    const fs::path elsewhere = work() / "elsewhere" / ".quillmere-00112233aabbccdd.part";
    const fs::path outside = work() / "outside" / ".quillmere-44556677aabbccdd.part";
    writeFile(elsewhere, "someone's file");
    writeFile(outside, "another file");
    fs::create_directories(logDir());
    const auto journalNaming = [&](const fs::path& part) {
        return detail::encodeJournalHead(FlattenMode::copy, canonicalPath(root), canonicalPath(work() / "out")) +
               detail::encodeJournalEntry(root / "a.txt", work() / "out" / "a.txt", part);
    };
    writeFile(logDir() / "undo_1.journal", journalNaming(elsewhere));
    ASSERT_EQ(::chown((logDir() / "undo_1.journal").c_str(), 65534, 65534), 0);
    writeFile(logDir() / "undo_2.journal", journalNaming(outside)); // the user's, but outside its "dest"

    write("a.txt", "A");
    RunOutcome run = runFlatten(options(work() / "next"));
    EXPECT_EQ(run.result.processed(), 1);
    EXPECT_EQ(readFile(elsewhere), "someone's file");
    EXPECT_EQ(readFile(outside), "another file");
}
#endif

} // namespace
} // namespace qmtest
