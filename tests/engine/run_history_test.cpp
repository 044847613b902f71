// The history of runs: every run recorded in the undo-log folder, newest first by its number,
// with what it did, how much is left to undo and its state.

#include "engine_test_support.h"

#include "undo_journal.h"
#include "undo_log.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace qmtest
