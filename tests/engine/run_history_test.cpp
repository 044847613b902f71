// The history of runs: every run recorded in the undo-log folder, newest first by its number,
// with what it did, how much is left to undo and its state.

#include "engine_test_support.h"

#include "record/undo_journal.h"
#include "record/undo_log.h"

#include <gtest/gtest.h>

#include <map>

namespace qmtest {
namespace {

class RunHistory : public EngineTest {};

TEST_F(RunHistory, ListsEveryStateNewestFirstWithWhatEachDid)
{
    // Finished: a move in place.
    write("a/one.txt", "1");
    write("b/two.txt", "2");
    RunOutcome moved = runFlatten(options());
    ASSERT_TRUE(moved.result.undoLogPath());
    waitForNextMillisecond();

    // Partly undone: a copy by category whose copy was edited, so its undo keeps that entry.
    const fs::path out = work() / "out";
    FlattenOptions copy = options(out);
    copy.mode = FlattenMode::copy;
    copy.organizeByCategory = true;
    RunOutcome copied = runFlatten(copy);
    ASSERT_EQ(copied.result.processed(), 2);
    writeFile(out / "Documents" / "one.txt", "edited");
    ASSERT_EQ(runUndo(*copied.result.undoLogPath()).result.errors(), 1);
    waitForNextMillisecond();

    // Interrupted: the journal of a run that died after placing one file of two.
    const long long deadNumber = nowMillis();
    const fs::path dead = logDir() / ("undo_" + std::to_string(deadNumber) + ".journal");
    writeFile(dead, detail::encodeJournalHead(FlattenMode::move, canonicalPath(root), canonicalPath(root), true) +
                        detail::encodeJournalEntry(root / "x" / "a.jpg", root / "Images" / "a.jpg") +
                        detail::encodeJournalOutcome(true, {}) +
                        detail::encodeJournalEntry(root / "x" / "b.jpg", root / "Images" / "b.jpg"));
    waitForNextMillisecond();

    // Running: a run that holds its journal now.
    std::unique_ptr<detail::UndoJournal> going;
    ASSERT_FALSE(detail::UndoJournal::start(FlattenMode::copy, canonicalPath(work() / "elsewhere"),
                                            canonicalPath(work() / "there"), going));

    const std::vector<RunSummary> runs = FlattenService::listRuns();

    ASSERT_EQ(runs.size(), 4u);
    using State = RunSummary::State;
    EXPECT_EQ(runs[0].state, State::running);
    EXPECT_EQ(runs[0].logPath, going->path());
    EXPECT_EQ(runs[0].mode, FlattenMode::copy);
    EXPECT_EQ(runs[0].source, canonicalPath(work() / "elsewhere"));
    EXPECT_EQ(runs[0].destination, canonicalPath(work() / "there"));

    EXPECT_EQ(runs[1].state, State::interrupted);
    EXPECT_EQ(runs[1].logPath, dead);
    EXPECT_EQ(runs[1].startedAt, deadNumber);
    EXPECT_TRUE(runs[1].byCategory);
    EXPECT_EQ(runs[1].placed, 1);
    EXPECT_EQ(runs[1].leftToUndo, 2);

    EXPECT_EQ(runs[2].state, State::partlyUndone);
    EXPECT_EQ(runs[2].logPath, *copied.result.undoLogPath());
    EXPECT_EQ(runs[2].mode, FlattenMode::copy);
    EXPECT_TRUE(runs[2].byCategory);
    EXPECT_EQ(runs[2].placed, 2);
    EXPECT_EQ(runs[2].leftToUndo, 1);
    EXPECT_EQ(runs[2].destination, canonicalPath(out));

    EXPECT_EQ(runs[3].state, State::finished);
    EXPECT_EQ(runs[3].logPath, *moved.result.undoLogPath());
    EXPECT_EQ(runs[3].mode, FlattenMode::move);
    EXPECT_FALSE(runs[3].byCategory);
    EXPECT_EQ(runs[3].placed, 2);
    EXPECT_EQ(runs[3].leftToUndo, 2);
    EXPECT_EQ(runs[3].source, canonicalPath(root));
    EXPECT_LT(runs[3].startedAt, runs[2].startedAt);

    std::optional<fs::path> none;
    going->finish({}, {}, none);
}

// Logs of an older version have no "run" member: they are counted whole, and ordered by their
// number whatever their file times say.
TEST_F(RunHistory, LogsOfAnOlderVersionAreCountedAndOrderedByNumber)
{
    fs::create_directories(logDir());
    const auto oldLog = [&](const std::string& name, int entries) {
        std::string text =
            "{\"mode\":\"move\",\"root\":" + jsonPath(root) + ",\"dest\":" + jsonPath(root) + ",\"entries\":[";
        for (int i = 0; i < entries; ++i) {
            text += std::string(i ? "," : "") + "{\"src\":" + jsonPath(root / "s" / std::to_string(i)) +
                    ",\"dest\":" + jsonPath(root / std::to_string(i)) + ",\"mode\":\"move\"}";
        }
        writeFile(logDir() / name, text + "]}");
        return logDir() / name;
    };
    const fs::path older = oldLog("undo_100.json", 3);
    const fs::path newer = oldLog("undo_200.json", 5);
    fs::last_write_time(newer, fs::last_write_time(older) - std::chrono::hours(1));
    writeFile(logDir() / "notes.json", "{}");
    writeFile(logDir() / "undo_300.json", "not a log");

    const std::vector<RunSummary> runs = FlattenService::listRuns();

    ASSERT_EQ(runs.size(), 2u) << "a record that cannot be read has no place in the history";
    EXPECT_EQ(runs[0].logPath, newer);
    EXPECT_EQ(runs[0].placed, 5);
    EXPECT_EQ(runs[0].leftToUndo, 5);
    EXPECT_EQ(runs[0].state, RunSummary::State::finished);
    EXPECT_EQ(runs[1].logPath, older);
    EXPECT_EQ(runs[1].startedAt, 100);
}

// A run undone while newer runs changed its folders: the newer runs are named, and undo takes
// back only what is still the run's own, leaving the newer run's work for its own undo.
TEST_F(RunHistory, OlderRunUndoneUnderNewerRunsTakesBackOnlyItsOwnFiles)
{
    write("a/one.txt", "1");
    write("b/two.txt", "2");
    const RunOutcome first = runFlatten(options());
    ASSERT_EQ(first.result.processed(), 2);
    waitForNextMillisecond();
    // A newer run takes one.txt out of the folder, another works somewhere unrelated.
    const fs::path out = work() / "out";
    FlattenOptions second = options(out);
    second.selectedPaths = {(root / "one.txt").native()};
    ASSERT_EQ(runFlatten(second).result.processed(), 1);
    waitForNextMillisecond();
    const fs::path elsewhere = work() / "elsewhere";
    writeFile(elsewhere / "x" / "three.txt", "3");
    FlattenOptions unrelated = options();
    unrelated.sourcePath = elsewhere;
    unrelated.allFiles = true;
    ASSERT_EQ(runFlatten(unrelated).result.processed(), 1);

    const std::vector<RunSummary> runs = FlattenService::listRuns();
    ASSERT_EQ(runs.size(), 3u);
    const auto newer = FlattenService::newerRunsInSameFolders(runs, runs[2]);
    ASSERT_EQ(newer.size(), 1u) << "only the run in the same folders counts";
    EXPECT_EQ(newer[0].logPath, runs[1].logPath);
    EXPECT_TRUE(FlattenService::newerRunsInSameFolders(runs, runs[0]).empty());

    const UndoResult undone = runUndo(runs[2].logPath).result;
    EXPECT_EQ(undone.restored(), 1);
    EXPECT_EQ(undone.errors(), 1) << "one.txt is no longer where this run put it";
    EXPECT_EQ(readFile(root / "b" / "two.txt"), "2");
    EXPECT_EQ(readFile(out / "one.txt"), "1") << "the newer run's file stays where it put it";
    // The newer run still undoes, and then the older run's last entry does too.
    EXPECT_EQ(runUndo(runs[1].logPath).result.restored(), 1);
    EXPECT_EQ(runUndo(runs[2].logPath).result.restored(), 1);
    EXPECT_EQ(readFile(root / "a" / "one.txt"), "1");
}

TEST_F(RunHistory, ForgetSendsTheRecordToTheTrashAndLeavesTheFiles)
{
    write("a/one.txt", "1");
    const RunOutcome run = runFlatten(options());
    const fs::path log = *run.result.undoLogPath();
    std::unique_ptr<detail::UndoJournal> going;
    ASSERT_FALSE(
        detail::UndoJournal::start(FlattenMode::copy, canonicalPath(work() / "s"), canonicalPath(work() / "d"), going));

    EXPECT_THROW(FlattenService::forget(going->path()), FlattenError) << "a run that is going stays";
    EXPECT_THROW(FlattenService::forget(root / "one.txt"), FlattenError) << "only records in the undo-log folder";
    FlattenService::forget(log);

    EXPECT_FALSE(fs::exists(log));
#ifndef _WIN32 // the Recycle Bin keeps it under a name of its own
    EXPECT_TRUE(fs::exists(trashDir() / "files" / log.filename())) << "it can be recovered";
#endif
    EXPECT_EQ(readFile(root / "one.txt"), "1");
    EXPECT_FALSE(fs::exists(root / "a" / "one.txt"));
    ASSERT_EQ(FlattenService::listRuns().size(), 1u);
    std::optional<fs::path> none;
    going->finish({}, {}, none);
}

// A run that died says how far it got; kept as it is, it stays in the history, marked, and
// still undoes.
TEST_F(RunHistory, RunThatDiedIsKeptAsItIsAndStillUndoes)
{
    write("x/a.jpg", "A");
    fs::create_directories(logDir());
    const fs::path dead = logDir() / ("undo_" + std::to_string(nowMillis()) + ".journal");
    fs::rename(root / "x" / "a.jpg", root / "a.jpg");
    writeFile(dead, detail::encodeJournalHead(FlattenMode::move, canonicalPath(root), canonicalPath(root)) +
                        detail::encodeJournalTotal(3) +
                        detail::encodeJournalEntry(canonicalPath(root) / "x" / "a.jpg", canonicalPath(root) / "a.jpg") +
                        detail::encodeJournalOutcome(true, {}) + "{\"src\":\"cut sh");
    fs::permissions(dead, fs::perms::owner_read | fs::perms::owner_write);

    RunSummary stopped = FlattenService::listRuns().at(0);
    EXPECT_EQ(stopped.state, RunSummary::State::interrupted);
    EXPECT_EQ(stopped.placed, 1);
    EXPECT_EQ(stopped.total, 3);
    EXPECT_FALSE(stopped.kept);

    FlattenService::keep(dead);
    stopped = FlattenService::listRuns().at(0);
    EXPECT_EQ(stopped.state, RunSummary::State::interrupted);
    EXPECT_TRUE(stopped.kept);
    EXPECT_EQ(stopped.placed, 1);
    EXPECT_EQ(stopped.total, 3);
    EXPECT_THROW(FlattenService::keep(root / "a.jpg"), FlattenError);

    EXPECT_EQ(runUndo(dead).result.restored(), 1);
    EXPECT_EQ(readFile(root / "x" / "a.jpg"), "A");
}

// Before a partly undone run is forgotten, the user sees what is left and why.
TEST_F(RunHistory, EntriesLeftSayWhatKeepsEachFromComingBack)
{
    write("a/one.txt", "1");
    write("b/two.txt", "2");
    write("c/three.txt", "3");
    const fs::path out = work() / "out";
    FlattenOptions copy = options(out);
    copy.mode = FlattenMode::copy;
    const fs::path log = *runFlatten(copy).result.undoLogPath();
    writeFile(out / "one.txt", "edited");
    fs::remove(out / "two.txt");

    const std::vector<EntryLeft> left = FlattenService::entriesLeft(log, 10);

    ASSERT_EQ(left.size(), 3u);
    std::map<std::string, std::string> blockers;
    for (const EntryLeft& entry : left) {
        blockers[entry.dest.filename().string()] = entry.blocker;
    }
    EXPECT_EQ(blockers["one.txt"], "the copy was changed after the run, so it is kept");
    EXPECT_TRUE(blockers["two.txt"].starts_with("the file is no longer at ") &&
                blockers["two.txt"].ends_with(displayText(fs::path("out") / "two.txt")))
        << blockers["two.txt"];
    EXPECT_EQ(blockers["three.txt"], "") << "it can still be undone";
    EXPECT_EQ(FlattenService::entriesLeft(log, 2).size(), 2u);
    EXPECT_THROW(FlattenService::entriesLeft(work() / "nothing.json", 2), FlattenError);
}

// An undo stopped between files keeps what it did not reach, and the next undo finishes the job.
TEST_F(RunHistory, StoppedUndoKeepsTheRestForTheNextUndo)
{
    write("a/one.txt", "1");
    write("b/two.txt", "2");
    write("c/three.txt", "3");
    const fs::path log = *runFlatten(options()).result.undoLogPath();

    StopRequest stop;
    const UndoResult stopped = FlattenService::undo({log, &stop}, [&stop](const FlattenProgress& p) {
        if (p.current() == 1) {
            stop.afterCurrentFile();
        }
    });

    EXPECT_EQ(stopped.restored(), 1);
    EXPECT_EQ(stopped.errors(), 0);
    EXPECT_EQ(stopped.logs().back().kind(), LogKind::cancelled);
    const RunSummary left = FlattenService::listRuns().at(0);
    EXPECT_EQ(left.state, RunSummary::State::partlyUndone);
    EXPECT_EQ(left.leftToUndo, 2);
    EXPECT_EQ(runUndo(log).result.restored(), 2);
    EXPECT_EQ(readFile(root / "a" / "one.txt"), "1");
    EXPECT_EQ(readFile(root / "b" / "two.txt"), "2");
    EXPECT_EQ(readFile(root / "c" / "three.txt"), "3");
    EXPECT_FALSE(fs::exists(log));
}

} // namespace
} // namespace qmtest
