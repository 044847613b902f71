// Skipping identical files: a file whose target name holds its very bytes is not placed again. A
// move sends it to the trash and undo brings it back; a copy leaves it out; a dry run predicts it.

#include "engine_test_support.h"

#include "quillmere/log_text.h"

#include "record/undo_log.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmere;
using namespace qmtest;

enum class Twin { identical, sameSizeOtherBytes, otherSize };

struct ClashCase {
    const char* name;
    Twin twin;
    FlattenMode mode;
    ConflictStrategy strategy;
};

std::string contentFor(Twin twin)
{
    switch (twin) {
    case Twin::identical:
        return "PHOTO-1";
    case Twin::sameSizeOtherBytes:
        return "PHOTO-2";
    case Twin::otherSize:
        return "PHOTO-1 and more";
    }
    return {};
}

class SkipIdenticalClash : public EngineTest, public ::testing::WithParamInterface<ClashCase> {};

// The file at the target is "PHOTO-1"; the file that meets it holds the same bytes, or not.
TEST_P(SkipIdenticalClash, OnlyTheSameBytesAreKeptOnceWhateverTheStrategy)
{
    const ClashCase& c = GetParam();
    const fs::path dest = work() / "dest";
    writeFile(dest / "a.jpg", "PHOTO-1");
    write("sub/a.jpg", contentFor(c.twin));
    FlattenOptions o = options(dest);
    o.mode = c.mode;
    o.conflictStrategy = c.strategy;
    o.skipIdentical = true;

    const RunOutcome run = runFlatten(o);

    EXPECT_EQ(readFile(dest / "a.jpg"),
              c.strategy == ConflictStrategy::overwrite && c.twin != Twin::identical ? contentFor(c.twin) : "PHOTO-1");
    if (c.twin == Twin::identical) {
        EXPECT_TRUE(
            oneLine(run.result.logs(), {LogKind::skippedIdentical, "a.jpg", asLogged(dest, "a.jpg")}, LogType::info));
        EXPECT_EQ(run.result.details().identical, 1);
        expectCounts(run.result, 0, 0, 0);
        EXPECT_EQ(namesIn(dest), (std::set<std::string>{"a.jpg"}));
        // A move's duplicate waits in the trash, where its entry says; a copy's stays where it was.
        EXPECT_EQ(fs::exists(root / "sub/a.jpg"), c.mode == FlattenMode::copy);
        if (c.mode == FlattenMode::move) {
            ASSERT_TRUE(run.result.undoLogPath());
            const nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(readFile(pathFromUtf8(entries[0]["dest"].get<std::string>())), "PHOTO-1");
        } else {
            EXPECT_FALSE(run.result.undoLogPath());
        }
        return;
    }
    EXPECT_EQ(run.result.details().identical, 0);
    EXPECT_TRUE(linesOf(run.result.logs(), LogKind::skippedIdentical).empty());
    switch (c.strategy) {
    case ConflictStrategy::autoRename:
        EXPECT_EQ(readFile(dest / "a (1).jpg"), contentFor(c.twin));
        break;
    case ConflictStrategy::skip:
        EXPECT_EQ(linesOf(run.result.logs(), LogKind::skippedDuplicate).size(), 1u);
        EXPECT_TRUE(fs::exists(root / "sub/a.jpg"));
        break;
    case ConflictStrategy::overwrite:
        EXPECT_EQ(run.result.details().replaced, 1);
        break;
    }
}

std::vector<ClashCase> clashCases()
{
    std::vector<ClashCase> cases;
    const std::pair<Twin, const char*> twins[] = {
        {Twin::identical, "Identical"}, {Twin::sameSizeOtherBytes, "SameSize"}, {Twin::otherSize, "OtherSize"}};
    const std::pair<FlattenMode, const char*> modes[] = {{FlattenMode::move, "Move"}, {FlattenMode::copy, "Copy"}};
    const std::pair<ConflictStrategy, const char*> strategies[] = {{ConflictStrategy::autoRename, "Rename"},
                                                                   {ConflictStrategy::skip, "Skip"},
                                                                   {ConflictStrategy::overwrite, "Overwrite"}};
    static std::vector<std::string> names;
    names.reserve(18);
    for (const auto& [twin, twinName] : twins) {
        for (const auto& [mode, modeName] : modes) {
            for (const auto& [strategy, strategyName] : strategies) {
                names.push_back(std::string(twinName) + modeName + strategyName);
                cases.push_back({names.back().c_str(), twin, mode, strategy});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachCase, SkipIdenticalClash, ::testing::ValuesIn(clashCases()),
                         [](const ::testing::TestParamInfo<ClashCase>& row) { return std::string(row.param.name); });

class SkipIdentical : public EngineTest {
protected:
    // Four photos named a.jpg: two alike ("one"), two alike ("two") of the same size.
    void writeFourExports()
    {
        write("1/a.jpg", "one");
        write("2/a.jpg", "one");
        write("3/a.jpg", "two");
        write("4/a.jpg", "two");
    }
    FlattenOptions inPlace(FlattenMode mode) const
    {
        FlattenOptions o = options();
        o.mode = mode;
        o.skipIdentical = true;
        return o;
    }
};

// The second of two alike meets the first one placed; a numbered name counts as the name, so the
// fourth meets the third under "a (1).jpg". The dry run before says the same, folder for folder.
TEST_F(SkipIdentical, FilesAlikeWithinOneRunAreKeptOnceAndTheDryRunSaysSoFirst)
{
    writeFourExports();
    FlattenOptions dry = inPlace(FlattenMode::move);
    dry.dryRun = true;
    const RunOutcome preview = runFlatten(dry);
    const auto before = snapshot(root);
    const RunOutcome run = runFlatten(inPlace(FlattenMode::move));

    EXPECT_EQ(snapshot(root, false), (std::map<std::string, std::string>{{"a.jpg", "one"}, {"a (1).jpg", "two"}}));
    EXPECT_TRUE(linesAre(run.result.logs(),
                         {{LogKind::placed, "a.jpg", "a.jpg"},
                          {LogKind::skippedIdentical, asLogged(root, "2/a.jpg"), asLogged(root, "a.jpg")},
                          {LogKind::renamed, "a.jpg", "a (1).jpg"},
                          {LogKind::skippedIdentical, asLogged(root, "4/a.jpg"), asLogged(root, "a (1).jpg")},
                          {LogKind::foldersRemoved}}));
    EXPECT_EQ(run.result.details().identical, 2);
    EXPECT_EQ(run.result.details().foldersRemoved, 4);

    EXPECT_TRUE(linesAre(preview.result.logs(),
                         {{LogKind::dryRunBanner},
                          {LogKind::wouldPlace},
                          {LogKind::skippedIdentical, asLogged(root, "2/a.jpg"), asLogged(root, "a.jpg")},
                          {LogKind::wouldRename},
                          {LogKind::skippedIdentical, asLogged(root, "4/a.jpg"), asLogged(root, "a (1).jpg")},
                          {LogKind::wouldRemoveFolders}}));
    EXPECT_EQ(preview.result.details().identical, 2);
    EXPECT_EQ(preview.result.details().foldersRemoved, 4);
    EXPECT_EQ(preview.result.processed(), run.result.processed());
    EXPECT_EQ(flattenSummary(run.result, false), "2 file(s) processed, 0 skipped, 0 error(s), 2 identical");

    // The history counts two files placed and four entries to undo: the two alike are undone too.
    const auto runs = FlattenService::listRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].placed, 2);
    EXPECT_EQ(runs[0].leftToUndo, 4);

    // Undo takes the two placed files back and the two alike out of the trash.
    ASSERT_TRUE(run.result.undoLogPath());
    const UndoOutcome undo = runUndo(*run.result.undoLogPath());
    EXPECT_EQ(undo.result.errors(), 0) << describeLines(undo.result.logs());
    EXPECT_EQ(undo.result.restored(), 4);
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(!fs::exists(trashDir() / "files") || fs::is_empty(trashDir() / "files"));
    EXPECT_TRUE(!fs::exists(trashDir() / "info") || fs::is_empty(trashDir() / "info"));
}

TEST_F(SkipIdentical, ACopyRunLeavesTheSecondOfTwoAlikeOutAndTouchesNoOriginal)
{
    writeFourExports();
    const auto before = snapshot(root, false);
    const RunOutcome run = runFlatten(inPlace(FlattenMode::copy));

    auto expected = before;
    expected["a.jpg"] = "one";
    expected["a (1).jpg"] = "two";
    EXPECT_EQ(snapshot(root, false), expected);
    EXPECT_EQ(run.result.details().identical, 2);
    EXPECT_EQ(readJson(*run.result.undoLogPath())["entries"].size(), 2u) << "what was left out has nothing to undo";
    EXPECT_FALSE(fs::exists(trashDir() / "files"));
}

// The log keeps its first members as every version wrote them; the file in the trash is the
// entry's "dest", with the twin it was found to equal after them.
TEST_F(SkipIdentical, TheLogRecordsTheTrashedFileAfterTheOriginalMembers)
{
    write("a.jpg", "one");
    write("1/a.jpg", "one");
    const RunOutcome run = runFlatten(inPlace(FlattenMode::move));

    const std::string text = readFile(*run.result.undoLogPath());
    const nlohmann::ordered_json log = nlohmann::ordered_json::parse(text);
    ASSERT_EQ(log["entries"].size(), 1u);
    const auto& entry = log["entries"][0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : entry.items()) {
        keys.push_back(key);
    }
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
              (std::vector<std::string>{"src", "dest", "mode", "identicalTo"}));
    EXPECT_EQ(entry["src"], asLogged(root, "1/a.jpg"));
    EXPECT_TRUE(fs::exists(pathFromUtf8(entry["dest"].get<std::string>())));
    EXPECT_EQ(entry["identicalTo"], asLogged(root, "a.jpg"));
    EXPECT_EQ(log["run"]["placed"], 0) << "a history counts the files placed, not the ones set aside";
}

// A run killed after the file went to the trash but before its journal said where: undo finds it
// there by its record and its identity.
TEST_F(SkipIdentical, UndoOfADeadRunFindsTheTrashedFileByItsIdentity)
{
    write("a.jpg", "one");
    write("1/a.jpg", "one");
    const fs::path duplicate = root / "1/a.jpg";
    const auto identity = detail::PlacedFacts::of(fileops::versionOf(duplicate), false).identity;
    ASSERT_TRUE(identity);
    const RunOutcome run = runFlatten(inPlace(FlattenMode::move));
    ASSERT_TRUE(run.result.undoLogPath());
    fs::remove(*run.result.undoLogPath());
    const fs::path journal = logDir() / "undo_1.journal";
    writeFile(journal, detail::encodeJournalHead(FlattenMode::move, canonicalPath(root), canonicalPath(root)) +
                           detail::encodeJournalIdentical(duplicate, root / "a.jpg", identity));

    const UndoOutcome undo = runUndo(journal);

    EXPECT_EQ(undo.result.errors(), 0) << describeLines(undo.result.logs());
    EXPECT_EQ(readFile(duplicate), "one");
    EXPECT_EQ(readFile(root / "a.jpg"), "one");
}

// Without a trash to take it, the duplicate stays where it is, and the run says why.
TEST_F(SkipIdentical, ADuplicateNoTrashTakesStaysAndFails)
{
    QM_SKIP_ON_WINDOWS("the immutable attribute");
    write("a.jpg", "one");
    write("1/a.jpg", "one");
    fs::create_directories(trashDir() / "files");
    fs::create_directories(trashDir() / "info");
    const Immutable locked(trashDir() / "info");
    if (!locked.active()) {
        GTEST_SKIP() << "chattr +i is not available here";
    }
    const RunOutcome run = runFlatten(inPlace(FlattenMode::move));

    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::failed, "a.jpg", asLogged(root, "a.jpg"), ErrorCheck::any()},
                        LogType::error));
    EXPECT_EQ(readFile(root / "1/a.jpg"), "one");
    EXPECT_EQ(run.result.details().identical, 0);
}

} // namespace
