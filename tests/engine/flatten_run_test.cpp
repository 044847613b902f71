// One flatten run on real folders: placement, category folders, conflicts, selection, dry run,
// refusal, cancel, sweep of emptied folders and deletion of the source folder.

#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace quillmere;
using namespace qmtest;
using Files = std::map<std::string, std::string>;

// The refusal is compared with this whole text, so a change of wording in the engine has to be
// made here too.
const std::string insideSourceRefusal = "Security restriction: Destination folder cannot be inside the source folder.";

// The tests share a source folder, root, below work(). options() fills selectedPaths from the
// files it finds there, so a test writes its files first and calls options() afterwards; a plain
// FlattenOptions selects nothing. A second argument to runFlatten cancels the run after that many
// files, 0 meaning before the first.
class FlattenRun : public EngineTest {};

TEST_F(FlattenRun, MoveInPlaceLiftsFilesLeavesTopFilesAloneAndRemovesEmptiedFolders)
{
    write("top.txt", "T");
    write("sub/a.jpg", "A");
    write("sub/deep/b.pdf", "B");
    write("other/c.mp3", "C");
    fs::create_directories(root / "already-empty" / "inner");

    RunOutcome run = runFlatten(options());

    EXPECT_EQ(snapshot(root), (Files{{"top.txt", "T"}, {"a.jpg", "A"}, {"b.pdf", "B"}, {"c.mp3", "C"}}));
    expectCounts(run.result, 3, 0, 0);

    // The expected lines are built from the order in which the run reported its files, so the test
    // does not depend on how the folder is listed. top.txt is reported as handled but gets no
    // line, since it is already where it belongs.
    std::vector<Line> expected;
    for (const std::string& name : run.handled()) {
        if (name != "top.txt") {
            expected.push_back({LogKind::placed, name, name});
        }
    }
    expected.push_back({LogKind::foldersRemoved});
    EXPECT_TRUE(linesAre(run.result.logs(), expected));
    // The five are sub, sub/deep, other, already-empty and already-empty/inner: folders that were
    // empty before the run go with those the moves emptied.
    EXPECT_EQ(run.result.details().foldersRemoved, 5);
    // Written as i + 1 < size because size() - 1 would wrap around to a huge number if the log
    // were empty. The last line, the folder count, is left for the check below.
    for (size_t i = 0; i + 1 < run.result.logs().size(); ++i) {
        EXPECT_EQ(run.result.logs()[i].type(), LogType::success);
    }
    EXPECT_EQ(run.result.logs().back().type(), LogType::info);

    // One report at the start and one for each of the four files. The file already in place is
    // counted in the total, although it is not counted as processed.
    ASSERT_EQ(run.progress.size(), 5u);
    EXPECT_EQ(run.progress[0], FlattenProgress(0, 4, ""));
    for (size_t i = 1; i < run.progress.size(); ++i) {
        EXPECT_EQ(run.progress[i].current(), static_cast<std::int64_t>(i));
        EXPECT_EQ(run.progress[i].total(), 4);
    }
    std::vector<std::string> handled = run.handled();
    // Sorts a copy, because the line check above needs the order as reported.
    std::sort(handled.begin(), handled.end());
    EXPECT_EQ(handled, (std::vector<std::string>{"a.jpg", "b.pdf", "c.mp3", "top.txt"}));

    ASSERT_TRUE(run.result.undoLogPath().has_value());
    EXPECT_TRUE(fs::is_regular_file(*run.result.undoLogPath()));
    EXPECT_EQ(run.result.undoLogPath()->parent_path(), logDir());
}

TEST_F(FlattenRun, RunWhereEveryFileIsAlreadyInPlaceCountsNothing)
{
    write("a.jpg", "A");
    write("b.txt", "B");

    RunOutcome run = runFlatten(options());

    expectCounts(run.result, 0, 0, 0);
    EXPECT_TRUE(run.result.logs().empty());
    // The start report plus one for each of the two files, although neither of them moved.
    ASSERT_EQ(run.progress.size(), 3u);
    // Either file may come last, so the expected name is taken from the report itself and just the
    // numbers are really checked.
    EXPECT_EQ(run.progress.back(), FlattenProgress(2, 2, run.progress.back().currentFile()));
    // A log with no entries would give undo nothing to do, so no log is written at all.
    EXPECT_FALSE(run.result.undoLogPath().has_value());
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(FlattenRun, MoveInPlaceByCategorySortsFilesIntoCategoryFolders)
{
    // Each file is a different case: a.jpg is already in its category folder, doc.pdf lies in the
    // wrong one, README has no extension and goes to Others, x.JPG shows that the extension's
    // letter case does not matter, and top.mp3 shows that a file at the top is moved as well.
    write("Images/a.jpg", "A");
    write("Images/doc.pdf", "D");
    write("sub/README", "R");
    write("sub/x.JPG", "X");
    write("top.mp3", "M");

    FlattenOptions o = options();
    o.organizeByCategory = true;
    RunOutcome run = runFlatten(o);

    EXPECT_EQ(snapshot(root), (Files{{"Images/", ""},
                                     {"Images/a.jpg", "A"},
                                     {"Images/x.JPG", "X"},
                                     {"Documents/", ""},
                                     {"Documents/doc.pdf", "D"},
                                     {"Others/", ""},
                                     {"Others/README", "R"},
                                     {"Audio/", ""},
                                     {"Audio/top.mp3", "M"}}));
    // Five files are handled but four are moved; Images/a.jpg is in place and therefore gets no
    // line either.
    expectCounts(run.result, 4, 0, 0);
    std::vector<Line> expected;
    for (const std::string& name : run.handled()) {
        if (name != "a.jpg") {
            expected.push_back({LogKind::placed, name, name});
        }
    }
    expected.push_back({LogKind::foldersRemoved});
    EXPECT_TRUE(linesAre(run.result.logs(), expected));
    // Just sub is emptied. Images lost doc.pdf but still holds a.jpg and gains x.JPG, so it has to
    // stay.
    EXPECT_EQ(run.result.details().foldersRemoved, 1);
}

TEST_F(FlattenRun, CopyInPlaceKeepsOriginalsAndNeverSweeps)
{
    write("sub/a.jpg", "A");
    write("sub/deep/b.txt", "B");
    // This folder would be swept by a move in place; its survival in the snapshot below shows that
    // a copy does not sweep.
    fs::create_directories(root / "empty");

    FlattenOptions o = options();
    o.mode = FlattenMode::copy;
    RunOutcome run = runFlatten(o);

    EXPECT_EQ(snapshot(root), (Files{{"a.jpg", "A"},
                                     {"b.txt", "B"},
                                     {"empty/", ""},
                                     {"sub/", ""},
                                     {"sub/a.jpg", "A"},
                                     {"sub/deep/", ""},
                                     {"sub/deep/b.txt", "B"}}));
    expectCounts(run.result, 2, 0, 0);
    std::vector<Line> expected;
    for (const std::string& name : run.handled()) {
        expected.push_back({LogKind::placed, name, name});
    }
    // No folder line follows the placed ones, in contrast to a move in place.
    EXPECT_TRUE(linesAre(run.result.logs(), expected));
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    // Undo needs to know the mode, since a copy is undone by removing the new file and a move by
    // bringing it back.
    EXPECT_EQ(readJson(*run.result.undoLogPath())["mode"], "copy");
}

TEST_F(FlattenRun, MoveIntoAnotherFolderCreatesItAndLeavesSourceFoldersStanding)
{
    write("top.txt", "T");
    write("sub/a.jpg", "A");
    fs::create_directories(root / "empty");
    fs::path dest = work() / "out" / "nested";

    RunOutcome run = runFlatten(options(dest));

    EXPECT_EQ(snapshot(dest), (Files{{"top.txt", "T"}, {"a.jpg", "A"}}));
    // The move emptied sub, and empty held nothing before, yet both stay: folders are swept when
    // source and destination are the same, not when the destination is separate.
    EXPECT_EQ(snapshot(root), (Files{{"empty/", ""}, {"sub/", ""}}));
    expectCounts(run.result, 2, 0, 0);
    std::vector<Line> expected;
    for (const std::string& name : run.handled()) {
        expected.push_back({LogKind::placed, name, name});
    }
    EXPECT_TRUE(linesAre(run.result.logs(), expected));
}

TEST_F(FlattenRun, DestinationAboveTheSourceIsAllowed)
{
    write("sub/a.jpg", "A");
    RunOutcome run = runFlatten(options(work()));
    // The rule about nesting works in one direction. root lies inside work(), but work() does not
    // lie inside root, so the run goes ahead.
    expectCounts(run.result, 1, 0, 0);
    EXPECT_EQ(readFile(work() / "a.jpg"), "A");
    EXPECT_TRUE(fs::is_directory(root / "sub"));
}

TEST_F(FlattenRun, DestinationInsideTheSourceIsRefusedBeforeAnythingHappens)
{
    write("sub/a.jpg", "A");
    Files before = snapshot(root);
    // An existing subfolder, one that does not exist yet, and one with dots and a trailing slash.
    // Neither new nor x is there, so the check has to work on paths that cannot be looked up on
    // disk.
    const fs::path inside[] = {root / "sub", root / "new" / "deeper", root / "x/../sub/./y/"};
    for (bool dryRun : {false, true}) {
        for (const fs::path& dest : inside) {
            SCOPED_TRACE(dest.string() + (dryRun ? " (dry run)" : ""));
            FlattenOptions o = options(dest);
            o.dryRun = dryRun;
            // Turned on so that a run that went past the refusal would lose the source folder,
            // which the snapshot would show.
            o.deleteSource = true;
            RunOutcome run = runFlatten(o);

            std::vector<Line> expected;
            // The banner is written before the destination is checked, so a refused dry run has
            // two lines and a refused real run has one.
            if (dryRun) {
                expected.push_back({LogKind::dryRunBanner});
            }
            expected.push_back({LogKind::refused, {}, {}, insideSourceRefusal});
            EXPECT_TRUE(linesAre(run.result.logs(), expected));
            EXPECT_EQ(run.result.logs().back().type(), LogType::error);
            if (dryRun) {
                EXPECT_EQ(run.result.logs().front().type(), LogType::warning);
            }
            // The refusal itself counts as one error even though no file was tried, and it comes
            // before the first progress report.
            expectCounts(run.result, 0, 0, 1);
            EXPECT_FALSE(run.result.undoLogPath().has_value());
            EXPECT_TRUE(run.progress.empty());
            EXPECT_EQ(snapshot(root), before);
        }
    }
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(FlattenRun, DestinationSpelledDifferentlyButEqualToSourceIsTheSameFolder)
{
    // None of these equals root as text: one goes down and up again, one ends in a slash, one has
    // a dot as well. Compared unresolved, the first and last would look like folders inside the
    // source and be refused.
    const fs::path spellings[] = {root / "sub" / "..", fs::path(root.string() + "/"), root / "." / "other" / ".."};
    for (const fs::path& dest : spellings) {
        SCOPED_TRACE(dest.string());
        fs::remove_all(root);
        write("sub/a.jpg", "A");
        // other has to exist so that the spelling that passes through it can be resolved by the
        // system too. It is empty, so the sweep takes it along.
        fs::create_directories(root / "other");
        FlattenOptions o = options(dest);
        o.deleteSource = true; // only takes effect for a separate destination
        RunOutcome run = runFlatten(o);
        expectCounts(run.result, 1, 0, 0);
        EXPECT_TRUE(linesAre(run.result.logs(), {{LogKind::placed, "a.jpg", "a.jpg"}, {LogKind::foldersRemoved}}));
        // sub and other. The sweep itself is proof that the run saw one folder, as a separate
        // destination would have left both standing.
        EXPECT_EQ(run.result.details().foldersRemoved, 2);
        EXPECT_EQ(snapshot(root), (Files{{"a.jpg", "A"}}));
        ASSERT_TRUE(run.result.undoLogPath().has_value());
        nlohmann::json log = readJson(*run.result.undoLogPath());
        // The log keeps the resolved folder, not the spelling given, so both fields are the same
        // text.
        EXPECT_EQ(log["dest"], log["root"]);
        EXPECT_EQ(log["root"], asLoggedFolder(root));
        // Clears the log before the next spelling, so each pass starts with an empty log folder.
        fs::remove(*run.result.undoLogPath());
    }
}

TEST_F(FlattenRun, EmptySourceOrDestinationPathIsRefusedNeverTakenAsTheCurrentFolderOrARoot)
{
    write("sub/a.jpg", "A");
    // Makes root the current folder. An empty path taken as the current folder would then lift
    // sub/a.jpg to the top, and the snapshot would show it.
    const CurrentFolderGuard here(root);
    const Files before = snapshot(root);
    FlattenOptions emptySource = options();
    emptySource.sourcePath.clear();
    FlattenOptions emptyDest = options(fs::path());
    // One run lacks the source and the other the destination. An empty destination that is set is
    // an error, unlike one that is not set, which means in place.
    for (const FlattenOptions& o : {emptySource, emptyDest}) {
        EXPECT_THROW(FlattenService::flatten(o, [](const FlattenProgress&) {}), FlattenError);
    }
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(FlattenRun, DestinationThatCannotBeCreatedFailsTheWholeRun)
{
    write("sub/a.jpg", "A");
    // A plain file stands where a parent folder is needed, so creating out below it has to fail on
    // any system.
    writeFile(work() / "blocker", "not a folder");
    Files before = snapshot(root);
    std::vector<FlattenProgress> progress;
    // Calls the service directly with its own progress list, because after an exception there is
    // no outcome from which the reports could be read.
    EXPECT_THROW(FlattenService::flatten(options(work() / "blocker" / "out"),
                                         [&](const FlattenProgress& p) { progress.push_back(p); }),
                 FlattenError);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(FlattenRun, OnlySelectedFilesAreHandledWhateverTheSpellingOfTheirPaths)
{
    write("a/one.txt", "1");
    write("b/two.txt", "2");
    write("c/three.txt", "3");
    // The first selected path is made relative to work(), so work() has to be the current folder
    // while the run resolves it.
    const CurrentFolderGuard here(work());
    FlattenOptions o;
    o.sourcePath = root;
    // Seven entries come down to two files: one.txt by a relative path, two.txt by three spellings
    // that count once. A missing file, a path outside the source and a folder are dropped without
    // an error.
    o.selectedPaths = {
        fs::relative(root / "a" / "one.txt", work()),
        root / "b" / "." / ".." / "b" / "two.txt",
        root / "b" / "two.txt",
        root / "b//two.txt",
        root / "nope.txt",
        work() / "elsewhere.txt",
        root / "c", // a folder is not a file
    };
    // Guards the test itself: if this path were absolute, the relative case would go untested
    // without anyone noticing.
    ASSERT_TRUE(fs::path(o.selectedPaths[0]).is_relative());
    RunOutcome run = runFlatten(o);

    expectCounts(run.result, 2, 0, 0);
    ASSERT_FALSE(run.progress.empty());
    // The total is taken after duplicates and unusable entries are dropped, so it is 2 and not 7.
    EXPECT_EQ(run.progress[0], FlattenProgress(0, 2, ""));
    EXPECT_EQ(run.progress.size(), 3u);
    EXPECT_EQ(snapshot(root), (Files{{"one.txt", "1"}, {"two.txt", "2"}, {"c/", ""}, {"c/three.txt", "3"}}));
    EXPECT_EQ(run.kinds().back(), LogKind::foldersRemoved);
    // a and b are emptied. c stays, because the unselected three.txt is still in it.
    EXPECT_EQ(run.result.details().foldersRemoved, 2);
}

TEST_F(FlattenRun, NothingSelectedEndsWithNoFilesLineAfterCreatingTheDestination)
{
    write("sub/a.jpg", "A");
    fs::create_directories(root / "empty");
    Files before = snapshot(root);

    struct Case {
        const char* label;
        std::vector<fs::path> selection;
        fs::path source;
    };
    // The three ways to end up with no files: nothing asked for, nothing matching, and a source
    // folder that is not there. The last is not an error either; it ends with the same single
    // line.
    const Case cases[] = {
        {"empty selection", {}, root},
        {"selection matches nothing", {root / "missing.jpg", root / "sub"}, root},
        {"source folder missing", {work() / "gone" / "a.jpg"}, work() / "gone"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a destination of its own, or the folder made by the case before would
        // hide one that was not created. With n at 0 the first is out0/deeper.
        fs::path dest = work() / ("out" + std::to_string(n++)) / "deeper";
        FlattenOptions o;
        o.sourcePath = c.source;
        o.destPath = dest;
        // The cases hold plain paths; assign converts each to the element type of selectedPaths.
        o.selectedPaths.assign(c.selection.begin(), c.selection.end());
        // With nothing moved, deleting the source would lose every file in it. The snapshot at the
        // end of the loop shows that it is left alone.
        o.deleteSource = true;
        RunOutcome run = runFlatten(o);

        EXPECT_EQ(run.kinds(), std::vector<LogKind>{LogKind::noFiles});
        EXPECT_EQ(run.result.logs().front().type(), LogType::info);
        expectCounts(run.result, 0, 0, 0);
        // Exactly one report, 0 of 0, so a caller that shows progress still hears from the run and
        // has to cope with a total of zero.
        EXPECT_EQ(run.progress, std::vector<FlattenProgress>{FlattenProgress(0, 0, "")});
        EXPECT_FALSE(run.result.undoLogPath().has_value());
        EXPECT_TRUE(fs::is_directory(dest)) << "the destination is created before the files are gathered";
        EXPECT_EQ(snapshot(root), before);
    }

    // Same folder: no sweep either, the already empty folder stays.
    FlattenOptions same;
    same.sourcePath = root;
    RunOutcome run = runFlatten(same);
    EXPECT_EQ(run.kinds(), std::vector<LogKind>{LogKind::noFiles});
    EXPECT_TRUE(fs::is_directory(root / "empty"));
    EXPECT_TRUE(logFiles().empty());
}

// The dry run plays the run in memory: files that clash only with each other, folders that only
// the moves empty, in the file list's order; then the real run does exactly what it said.
TEST_F(FlattenRun, DryRunPredictsTheRealRunAndChangesNothing)
{
    // top.txt and b.png are already in place. The old b.png matters all the same, since it holds
    // the name that sub3/b.png wants.
    write("top.txt", "T");
    write("b.png", "old");
    write("sub/a.jpg", "A1");
    write("sub2/a.jpg", "A2"); // clashes only with the other a.jpg
    write("sub3/b.png", "B");
    fs::create_directories(root / "empty");
    fs::create_directories(root / "empty2" / "inner");
    Files before = snapshot(root);

    FlattenOptions o = options();
    o.dryRun = true;
    RunOutcome run = runFlatten(o);

    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(logFiles().empty());
    EXPECT_FALSE(run.result.undoLogPath().has_value());
    expectCounts(run.result, 3, 0, 0);
    // Both files named a.jpg are free of clashes on disk. The first takes the name in the
    // simulated tree, so the second is foretold as a (1).jpg; a check of the disk alone would have
    // promised a.jpg twice.
    const std::vector<Line> predicted = {
        {LogKind::dryRunBanner},
        {LogKind::wouldPlace, asLogged(root, "sub/a.jpg"), asLogged(root, "a.jpg")},
        {LogKind::wouldRename, asLogged(root, "sub2/a.jpg"), asLogged(root, "a (1).jpg")},
        {LogKind::wouldRename, asLogged(root, "sub3/b.png"), asLogged(root, "b (1).png")},
        {LogKind::wouldRemoveFolders},
    };
    EXPECT_TRUE(linesAre(run.result.logs(), predicted));
    EXPECT_EQ(run.result.logs().front().type(), LogType::warning);
    for (size_t i = 1; i < predicted.size(); ++i) {
        EXPECT_EQ(run.result.logs()[i].type(), LogType::info);
    }
    // Renamed are sub2/a.jpg and sub3/b.png, and in place are top.txt and b.png. With sub/a.jpg,
    // which keeps its name, that makes all five files.
    EXPECT_EQ(run.result.details().renamed, 2);
    EXPECT_EQ(run.result.details().alreadyInPlace, 2);
    // sub, sub2 and sub3 after their simulated moves, then empty, empty2 and empty2/inner. empty2
    // counts because the folder inside it would be gone by then.
    EXPECT_EQ(run.result.details().foldersRemoved, 6);
    EXPECT_EQ(run.progress.size(), 6u);

    // The same options run again on the unchanged tree, so the switch is the single difference
    // between the two runs.
    o.dryRun = false;
    const RunOutcome real = runFlatten(o);
    expectCounts(real.result, 3, 0, 0);
    // The lines of a real run carry names, those of the dry run whole paths, so the two lists are
    // compared by kind and target and not as equal.
    EXPECT_TRUE(linesAre(real.result.logs(), {{LogKind::placed, "a.jpg", "a.jpg"},
                                              {LogKind::renamed, "a.jpg", "a (1).jpg"},
                                              {LogKind::renamed, "b.png", "b (1).png"},
                                              {LogKind::foldersRemoved}}));
    EXPECT_EQ(real.result.details().foldersRemoved, 6);
    // The content shows that it was the file from sub2 that got the number, as predicted.
    EXPECT_EQ(readFile(root / "a (1).jpg"), "A2");
}

TEST_F(FlattenRun, DryRunIntoAnotherFolderWithCategoriesTagsOverwritesAndCreatesNothing)
{
    write("a.jpg", "new");
    write("sub/b.pdf", "B");
    fs::path dest = work() / "out";
    // Stands where a.jpg goes by category, not at the top of out: the clash has to be looked for
    // in the category folder. Documents does not exist and must not be made.
    writeFile(dest / "Images" / "a.jpg", "old");
    Files destBefore = snapshot(dest);
    Files rootBefore = snapshot(root);

    FlattenOptions o = options(dest);
    o.mode = FlattenMode::copy;
    o.organizeByCategory = true;
    o.conflictStrategy = ConflictStrategy::overwrite;
    o.dryRun = true;
    // A copy with deletion of the source still gets a prediction for the folder, and the snapshots
    // show that neither side was touched.
    o.deleteSource = true;
    RunOutcome run = runFlatten(o);

    EXPECT_EQ(snapshot(dest), destBefore);
    EXPECT_EQ(snapshot(root), rootBefore);
    expectCounts(run.result, 2, 0, 0);
    // The banner, the two files in either order, then the source folder.
    const std::vector<LogKind> kinds = run.kinds();
    ASSERT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], LogKind::dryRunBanner);
    // Looked up anywhere in the log, as the order of the two files is left open; just the banner
    // and the last line have fixed places.
    EXPECT_TRUE(oneLine(run.result.logs(),
                        {LogKind::wouldReplace, asLogged(root, "a.jpg"), asLogged(dest, "Images/a.jpg")},
                        LogType::info));
    EXPECT_TRUE(oneLine(run.result.logs(),
                        {LogKind::wouldPlace, asLogged(root, "sub/b.pdf"), asLogged(dest, "Documents/b.pdf")},
                        LogType::info));
    EXPECT_EQ(kinds[3], LogKind::wouldDeleteSource);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::wouldDeleteSource, asLogged(root)}, LogType::info));
    EXPECT_FALSE(run.result.undoLogPath().has_value());
}

TEST_F(FlattenRun, DryRunAppliesEachConflictStrategyAsTheRunWould)
{
    write("a.jpg", "old");
    write("sub/a.jpg", "new");
    const Files before = snapshot(root);
    // What a dry run of one strategy must report. The cases can share one tree, because each is
    // checked to have left it unchanged.
    struct Case {
        ConflictStrategy strategy;
        std::vector<Line> lines;
        std::int64_t processed;
        std::int64_t skipped;
        std::int64_t emptied; // folders the moves would empty
    };
    const std::string from = asLogged(root, "sub/a.jpg");
    // With skip the file stays in sub, so there is no folder line and the number of emptied
    // folders is 0. With the other two the simulated move empties sub, which gives 1.
    const Case cases[] = {
        {ConflictStrategy::autoRename,
         {{LogKind::dryRunBanner},
          {LogKind::wouldRename, from, asLogged(root, "a (1).jpg")},
          {LogKind::wouldRemoveFolders}},
         1,
         0,
         1},
        {ConflictStrategy::skip, {{LogKind::dryRunBanner}, {LogKind::skippedDuplicate, from}}, 0, 1, 0},
        {ConflictStrategy::overwrite,
         {{LogKind::dryRunBanner},
          {LogKind::wouldReplace, from, asLogged(root, "a.jpg")},
          {LogKind::wouldRemoveFolders}},
         1,
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.strategy));
        FlattenOptions o = options();
        o.conflictStrategy = c.strategy;
        o.dryRun = true;
        RunOutcome run = runFlatten(o);
        EXPECT_TRUE(linesAre(run.result.logs(), c.lines));
        EXPECT_EQ(run.result.details().foldersRemoved, c.emptied);
        expectCounts(run.result, c.processed, c.skipped, 0);
        EXPECT_EQ(snapshot(root), before);
    }
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(FlattenRun, DryRunDoesNotCreateAMissingDestination)
{
    write("sub/a.jpg", "A");
    fs::path dest = work() / "never" / "made";
    FlattenOptions o = options(dest);
    o.dryRun = true;
    RunOutcome run = runFlatten(o);
    EXPECT_TRUE(
        linesAre(run.result.logs(), {{LogKind::dryRunBanner},
                                     {LogKind::wouldPlace, asLogged(root, "sub/a.jpg"), asLogged(dest, "a.jpg")}}));
    // Checks the upper of the two missing folders, so a dry run that made just the parent would
    // fail as well.
    EXPECT_FALSE(fs::exists(work() / "never"));
}

TEST_F(FlattenRun, AutoRenameTakesFirstFreeNameBuiltFromBaseAndExtension)
{
    struct Case {
        const char* name;
        const char* renamed;
    };
    // The number goes before the last dot: archive.tar.gz has the base archive.tar and the
    // extension .gz. A dot at the very start does not begin an extension, so .bashrc is all base
    // and gets its number at the end, while .hidden.txt is split before .txt.
    const std::vector<Case> cases = {
        {"photo.jpg", "photo (1).jpg"}, {"archive.tar.gz", "archive.tar (1).gz"}, {"README", "README (1)"},
        {".bashrc", ".bashrc (1)"},     {".hidden.txt", ".hidden (1).txt"},
#ifndef _WIN32 // Windows drops a trailing dot from the names it is given
        {"photo.", "photo (1)."},
#endif
    };
    for (const Case& c : cases) {
        // The contents name their file and say old or new, so a mix-up between two cases or
        // between the two places shows up when they are read back.
        write(c.name, std::string("old ") + c.name);
        write(std::string("sub/") + c.name, std::string("new ") + c.name);
    }
    RunOutcome run = runFlatten(options());
    // The files at the top are in place and count nothing, so processed is one per case and not
    // two.
    expectCounts(run.result, static_cast<std::int64_t>(cases.size()), 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readFile(root / c.name), std::string("old ") + c.name);
        ASSERT_TRUE(fs::exists(root / c.renamed));
        EXPECT_EQ(readFile(root / c.renamed), std::string("new ") + c.name);
        EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::renamed, c.name, c.renamed}, LogType::success));
    }
    EXPECT_FALSE(fs::exists(root / "sub"));
}

// Runs the same two files with the top name taken and with it free, since the numbering begins in
// a different place.
TEST_F(FlattenRun, SameNamedFilesFromTwoFoldersGetNumberedInHandlingOrder)
{
    for (bool existingAtTop : {false, true}) {
        SCOPED_TRACE(existingAtTop ? "a.jpg already at the top" : "no a.jpg at the top");
        fs::remove_all(root);
        fs::create_directories(root);
        if (existingAtTop) {
            write("a.jpg", "top");
        }
        write("sub1/a.jpg", "one");
        write("sub2/a.jpg", "two");

        RunOutcome run = runFlatten(options());
        expectCounts(run.result, 2, 0, 0);
        // The name before any renaming, once per file handled (the one already in place included).
        EXPECT_EQ(run.handled(), std::vector<std::string>(existingAtTop ? 3 : 2, "a.jpg"));

        ASSERT_TRUE(run.result.undoLogPath().has_value());
        nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
        ASSERT_EQ(entries.size(), 2u);
        // With the name taken, both files are numbered, 1 and 2. With it free, the first keeps
        // a.jpg and the second becomes a (1).jpg, because the first one now holds the name.
        std::vector<std::string> finals = existingAtTop ? std::vector<std::string>{"a (1).jpg", "a (2).jpg"}
                                                        : std::vector<std::string>{"a.jpg", "a (1).jpg"};
        for (size_t i = 0; i < 2; ++i) {
            // Which of the two folders came first is read from the log entry, then the content at
            // the target is checked against that folder.
            fs::path src = entries[i]["src"].get<std::string>();
            EXPECT_EQ(entries[i]["dest"], asLogged(root, finals[i]));
            EXPECT_EQ(readFile(root / finals[i]), src.parent_path().filename() == "sub1" ? "one" : "two");
        }
        // A file that got its own name is logged as placed, a numbered one as renamed, so the kind
        // follows from the final name.
        const auto kindOf = [](const std::string& name) {
            return name == "a.jpg" ? LogKind::placed : LogKind::renamed;
        };
        EXPECT_TRUE(linesAre(run.result.logs(), {{kindOf(finals[0]), "a.jpg", finals[0]},
                                                 {kindOf(finals[1]), "a.jpg", finals[1]},
                                                 {LogKind::foldersRemoved}}));
        EXPECT_EQ(run.result.details().foldersRemoved, 2);
        if (existingAtTop) {
            EXPECT_EQ(readFile(root / "a.jpg"), "top");
        }
        // Removes the log so that the second pass begins without one from the first.
        fs::remove(*run.result.undoLogPath());
    }
}

TEST_F(FlattenRun, SkipLeavesTheFileWhereItIsAndKeepsItsFolder)
{
    write("a.jpg", "old");
    write("sub/a.jpg", "new");
    // A second file in the same folder that does not clash, so the run has something to move out
    // of sub while the skipped file holds it open.
    write("sub/b.txt", "B");

    FlattenOptions o = options();
    o.conflictStrategy = ConflictStrategy::skip;
    RunOutcome run = runFlatten(o);

    expectCounts(run.result, 1, 1, 0);
    EXPECT_EQ(snapshot(root), (Files{{"a.jpg", "old"}, {"b.txt", "B"}, {"sub/", ""}, {"sub/a.jpg", "new"}}));
    // Two lines and no third about folders: sub still contains the skipped file and cannot be
    // swept.
    EXPECT_EQ(run.result.logs().size(), 2u) << ::testing::PrintToString(run.messages());
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::placed, "b.txt", "b.txt"}, LogType::success));
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::skippedDuplicate, "a.jpg", "a.jpg"}, LogType::info));
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    // The one entry is b.txt. A skipped file did not move, so undo has nothing to know about it.
    EXPECT_EQ(readJson(*run.result.undoLogPath())["entries"].size(), 1u);
}

TEST_F(FlattenRun, SkipOfEveryFileWritesNoUndoLog)
{
    write("a.jpg", "old");
    write("sub/a.jpg", "new");
    FlattenOptions o = options();
    o.conflictStrategy = ConflictStrategy::skip;
    RunOutcome run = runFlatten(o);
    expectCounts(run.result, 0, 1, 0);
    EXPECT_TRUE(linesAre(run.result.logs(), {{LogKind::skippedDuplicate, "a.jpg", "a.jpg"}}));
    // The run handled a file, but nothing changed on disk, and the log depends on changes and not
    // on files handled.
    EXPECT_FALSE(run.result.undoLogPath().has_value());
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(FlattenRun, OverwriteReplacesTheFileAtTheTarget)
{
    for (FlattenMode mode : {FlattenMode::move, FlattenMode::copy}) {
        SCOPED_TRACE(toString(mode));
        // Each mode needs the old file at the top again, since the pass before replaced it.
        fs::remove_all(root);
        write("a.jpg", "old");
        write("sub/a.jpg", "new");
        FlattenOptions o = options();
        o.mode = mode;
        o.conflictStrategy = ConflictStrategy::overwrite;
        RunOutcome run = runFlatten(o);

        expectCounts(run.result, 1, 0, 0);
        EXPECT_EQ(readFile(root / "a.jpg"), "new");
        // The log says the old file was replaced, and that it went to the trash.
        const Line placed = {LogKind::placed, "a.jpg", "a.jpg"};
        // A second line, after the placed one, gives the whole path of the file that was replaced.
        // The replaced file has its own count and does not raise processed, which stays 1.
        const Line replaced = {LogKind::replaced, asLogged(root, "a.jpg")};
        EXPECT_EQ(run.result.details().replaced, 1);
        if (mode == FlattenMode::move) {
            EXPECT_TRUE(linesAre(run.result.logs(), {placed, replaced, {LogKind::foldersRemoved}}));
            EXPECT_EQ(run.result.details().foldersRemoved, 1);
            EXPECT_FALSE(fs::exists(root / "sub"));
        } else {
            // A copy leaves sub/a.jpg in place, so there is no emptied folder and no third line.
            EXPECT_TRUE(linesAre(run.result.logs(), {placed, replaced}));
            EXPECT_EQ(readFile(root / "sub" / "a.jpg"), "new");
        }
    }
}

TEST_F(FlattenRun, OverwriteLetsALaterFileReplaceAnEarlierOneOfTheSameRun)
{
    // No a.jpg is at the top when the run begins; the clash arises from the run's own first file.
    write("sub1/a.jpg", "one");
    write("sub2/a.jpg", "two");
    FlattenOptions o = options();
    o.conflictStrategy = ConflictStrategy::overwrite;
    RunOutcome run = runFlatten(o);

    // Both files count as processed, although just one of them is left at the target in the end.
    expectCounts(run.result, 2, 0, 0);
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
    ASSERT_EQ(entries.size(), 2u);
    // Both entries name the same target, so their order matters: undo can give each file back if
    // it takes the later one off first.
    EXPECT_EQ(entries[0]["dest"], asLogged(root, "a.jpg"));
    EXPECT_EQ(entries[1]["dest"], asLogged(root, "a.jpg"));
    fs::path lastSrc = entries[1]["src"].get<std::string>();
    // The content must be that of the last entry's source. It is read from the log, so the test
    // holds for either handling order.
    EXPECT_EQ(snapshot(root), (Files{{"a.jpg", lastSrc.parent_path().filename() == "sub1" ? "one" : "two"}}));
}

TEST_F(FlattenRun, FolderAtTheTargetPathCountsAsTaken)
{
    // Here a.jpg is a folder with a file in it, so overwriting it would take keep.txt along.
    write("a.jpg/keep.txt", "K");
    write("sub/a.jpg", "A");
    struct Case {
        ConflictStrategy strategy;
        Line line;
        LogType type;
    };
    // The cases run in this order on one tree. A folder is not replaced under overwrite; the file
    // fails instead, with an error text that differs between systems and is therefore not
    // compared.
    const Case cases[] = {
        {ConflictStrategy::autoRename, {LogKind::renamed, "a.jpg", "a (1).jpg"}, LogType::success},
        {ConflictStrategy::skip, {LogKind::skippedDuplicate, "a.jpg", "a.jpg"}, LogType::info},
        {ConflictStrategy::overwrite, {LogKind::failed, "a.jpg", "a.jpg", ErrorCheck::any()}, LogType::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.strategy));
        FlattenOptions o;
        o.sourcePath = root;
        // Selects the one file by hand; options() would list keep.txt as well, and moving that out
        // would change the obstacle.
        o.selectedPaths = {root / "sub" / "a.jpg"};
        o.conflictStrategy = c.strategy;
        RunOutcome run = runFlatten(o);

        EXPECT_TRUE(oneLine(run.result.logs(), c.line, c.type));
        EXPECT_EQ(readFile(root / "a.jpg" / "keep.txt"), "K");
        // Renaming is the one case that moves the file and lets sub be swept, so the folder is
        // made again and the file put back for the cases that follow.
        if (c.strategy == ConflictStrategy::autoRename) {
            expectCounts(run.result, 1, 0, 0);
            EXPECT_EQ(readFile(root / "a (1).jpg"), "A");
            fs::create_directories(root / "sub");
            fs::rename(root / "a (1).jpg", root / "sub" / "a.jpg");
        } else if (c.strategy == ConflictStrategy::skip) {
            expectCounts(run.result, 0, 1, 0);
            EXPECT_EQ(readFile(root / "sub" / "a.jpg"), "A");
        } else {
            expectCounts(run.result, 0, 0, 1);
            EXPECT_EQ(readFile(root / "sub" / "a.jpg"), "A");
            EXPECT_TRUE(fs::is_directory(root / "a.jpg"));
        }
    }
}

TEST_F(FlattenRun, LinksBelowTheSourceAreNeverHandledNorFollowed)
{
    QM_SKIP_WITHOUT_SYMLINKS();
    // A separate tree, so that anything reached through a link shows as a change outside root.
    TempTree outside;
    writeFile(outside / "target.txt", "T");
    writeFile(outside / "folder" / "inner.txt", "I");
    write("sub/real.txt", "R");
    fs::create_symlink(outside / "target.txt", root / "sub" / "file-link.txt");
    fs::create_directory_symlink(outside / "folder", root / "folder-link");
    // Holds nothing but a link. It must not pass for empty, or the sweep would remove the link
    // with it.
    fs::create_directories(root / "only-link");
    fs::create_symlink(outside / "target.txt", root / "only-link" / "l.txt");
    Files outsideBefore = snapshot(outside.path());

    FlattenOptions o = options();
    // The links are also selected by name, so leaving them out cannot rest on the listing alone.
    // inner.txt is an ordinary file, but the way to it leads through a linked folder.
    o.selectedPaths.push_back(root / "sub" / "file-link.txt");
    o.selectedPaths.push_back(root / "folder-link" / "inner.txt");
    o.selectedPaths.push_back(root / "only-link" / "l.txt");
    RunOutcome run = runFlatten(o);

    expectCounts(run.result, 1, 0, 0);
    // The total is 1, so the links are dropped while the files are gathered and are not counted as
    // skipped or failed.
    EXPECT_EQ(run.progress.front(), FlattenProgress(0, 1, ""));
    // No folder line: sub still has its link, so moving real.txt out did not empty it.
    EXPECT_TRUE(linesAre(run.result.logs(), {{LogKind::placed, "real.txt", "real.txt"}}));
    EXPECT_EQ(snapshot(outside.path()), outsideBefore);
    EXPECT_TRUE(fs::is_symlink(root / "sub" / "file-link.txt"));
    EXPECT_TRUE(fs::is_symlink(root / "folder-link"));
    EXPECT_TRUE(fs::is_symlink(root / "only-link" / "l.txt"));
    EXPECT_EQ(readFile(root / "real.txt"), "R");
}

TEST_F(FlattenRun, CancelBeforeTheFirstFileStillSweepsFoldersThatWereEmpty)
{
    write("sub/a.txt", "A");
    write("sub/b.txt", "B");
    fs::create_directories(root / "empty");

    // The 0 cancels after the start report and before the first file.
    RunOutcome run = runFlatten(options(), 0);

    // The sweep comes after the cancel line, so a cancelled run tidies up too. It takes empty and
    // leaves sub, whose two files were not reached.
    EXPECT_TRUE(linesAre(run.result.logs(), {{LogKind::cancelled}, {LogKind::foldersRemoved}}));
    EXPECT_EQ(run.result.details().foldersRemoved, 1);
    EXPECT_EQ(run.result.logs()[0].type(), LogType::warning);
    // The start report is sent before the cancel takes effect and already carries the full total
    // of 2.
    EXPECT_EQ(run.progress, std::vector<FlattenProgress>{FlattenProgress(0, 2, "")});
    expectCounts(run.result, 0, 0, 0);
    EXPECT_FALSE(run.result.undoLogPath().has_value());
    EXPECT_TRUE(logFiles().empty());
    EXPECT_EQ(snapshot(root), (Files{{"sub/", ""}, {"sub/a.txt", "A"}, {"sub/b.txt", "B"}}));
}

TEST_F(FlattenRun, CancelAfterSomeFilesKeepsWhatWasDoneAndLogsJustThat)
{
    write("s1/a.txt", "A");
    write("s2/b.txt", "B");
    write("s3/c.txt", "C");

    // Stops after two of three files. Each has a folder to itself, so the folders left over tell
    // how many files were moved.
    RunOutcome run = runFlatten(options(), 2);

    expectCounts(run.result, 2, 0, 0);
    ASSERT_EQ(run.progress.size(), 3u);
    EXPECT_EQ(run.progress[2].current(), 2);
    EXPECT_EQ(run.progress[2].total(), 3);
    // Which two files were handled is taken from the reports and not assumed.
    std::vector<std::string> handled = run.handled();
    EXPECT_TRUE(linesAre(run.result.logs(), {{LogKind::placed, handled[0], handled[0]},
                                             {LogKind::placed, handled[1], handled[1]},
                                             {LogKind::cancelled},
                                             {LogKind::foldersRemoved}}));
    // Just the folders of the two moved files; the third still has its file.
    EXPECT_EQ(run.result.details().foldersRemoved, 2);
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    nlohmann::json entries = readJson(*run.result.undoLogPath())["entries"];
    ASSERT_EQ(entries.size(), 2u);
    // Log entries stand in handling order, so entry i belongs to the i-th reported file.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[i]["dest"], asLogged(root, handled[i]));
        EXPECT_TRUE(fs::exists(root / handled[i]));
    }
    // Two files at the top and one in its folder: the cancel lost nothing on the way.
    EXPECT_EQ(plainFilesBelow(root).size(), 3u);
    int leftInFolders = 0;
    for (const char* sub : {"s1", "s2", "s3"}) {
        leftInFolders += fs::exists(root / sub) ? 1 : 0;
    }
    EXPECT_EQ(leftInFolders, 1);
}

TEST_F(FlattenRun, DeleteSourceRemovesTheWholeSourceFolderAfterACleanRun)
{
    write("a.txt", "A");
    write("sub/b.jpg", "B");
    write("sub/dup.txt", "source dup");
    // Taken out of the selection below, so it is not moved and goes with the source folder.
    write("unselected.txt", "U");
    fs::path dest = work() / "out";
    writeFile(dest / "dup.txt", "dest dup");

    FlattenOptions o = options(dest);
    // selectedPaths holds native strings, so the path has to be compared in that form. Had this
    // matched nothing, unselected.txt would be moved and the counts below would be off.
    std::erase(o.selectedPaths, (root / "unselected.txt").native());
    o.conflictStrategy = ConflictStrategy::skip;
    o.deleteSource = true;
    RunOutcome run = runFlatten(o);

    // a.txt and b.jpg are moved and dup.txt is skipped. A skip is not an error, so it does not
    // hold back the deletion.
    expectCounts(run.result, 2, 1, 0);
    // The whole folder goes, including the skipped and the unselected file, which have no copy in
    // the destination. They can still be found in the trash, as the last log line says.
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(snapshot(dest), (Files{{"a.txt", "A"}, {"b.jpg", "B"}, {"dup.txt", "dest dup"}}));
    const std::vector<LogKind> kinds = run.kinds();
    ASSERT_GE(kinds.size(), 2u);
    // The line about the deletion comes first and the one about the trash after it, as the last of
    // the log.
    EXPECT_EQ(kinds[kinds.size() - 2], LogKind::sourceDeleted);
    EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::sourceDeleted, asLogged(root)}, LogType::info));
    EXPECT_EQ(kinds.back(), LogKind::sourceInTrash);
    EXPECT_EQ(run.result.logs().back().type(), LogType::info);
    EXPECT_TRUE(run.result.details().sourceDeleted);
    EXPECT_FALSE(run.result.details().sourceInTrash.empty());
    EXPECT_TRUE(run.result.undoLogPath().has_value());
}

TEST_F(FlattenRun, DeleteSourceIsWithheldAfterAFailureOrACancelAndForTheSameFolder)
{
    // True if the log has any of the four lines about the source folder, among them the one for a
    // deletion that was tried and failed. Each block wants none, so the deletion must not even be
    // attempted.
    auto hasSourceLine = [](const RunOutcome& run) {
        return std::ranges::any_of(run.kinds(), [](LogKind kind) {
            return kind == LogKind::sourceDeleted || kind == LogKind::sourceInTrash ||
                   kind == LogKind::sourceNotDeleted || kind == LogKind::wouldDeleteSource;
        });
    };
    fs::path dest = work() / "out";

    {
        SCOPED_TRACE("a file failed");
        write("a.txt", "A");
        write("sub/b.txt", "B");
        // Puts a folder in the place of the target a.txt. Overwrite does not replace a folder, so
        // this file fails while b.txt still gets through.
        writeFile(dest / "a.txt" / "keep", "folder in the way");
        FlattenOptions o = options(dest);
        o.conflictStrategy = ConflictStrategy::overwrite;
        o.deleteSource = true;
        RunOutcome run = runFlatten(o);
        expectCounts(run.result, 1, 0, 1);
        EXPECT_TRUE(oneLine(run.result.logs(), {LogKind::failed, "a.txt", "a.txt", ErrorCheck::any()}, LogType::error));
        EXPECT_EQ(readFile(root / "a.txt"), "A");
        EXPECT_FALSE(hasSourceLine(run));
        // The blocks share dest and root, so each clears both for the next one.
        fs::remove_all(dest);
        fs::remove_all(root);
    }
    {
        SCOPED_TRACE("cancelled");
        write("s1/a.txt", "A");
        write("s2/b.txt", "B");
        FlattenOptions o = options(dest);
        o.deleteSource = true;
        // Cancels after one of two files with no error counted, so it is the cancel alone that
        // keeps the source.
        RunOutcome run = runFlatten(o, 1);
        expectCounts(run.result, 1, 0, 0);
        EXPECT_TRUE(fs::is_directory(root));
        // The file that was not reached is still there; deleting the source would have thrown it
        // away.
        EXPECT_EQ(plainFilesBelow(root).size(), 1u);
        EXPECT_FALSE(hasSourceLine(run));
        fs::remove_all(dest);
        fs::remove_all(root);
    }
    {
        SCOPED_TRACE("same folder");
        write("sub/a.txt", "A");
        FlattenOptions o = options();
        // Source and destination are one folder here, so deleting it would take the files just
        // placed.
        o.deleteSource = true;
        RunOutcome run = runFlatten(o);
        EXPECT_TRUE(fs::is_directory(root));
        EXPECT_EQ(readFile(root / "a.txt"), "A");
        EXPECT_FALSE(hasSourceLine(run));
    }
}

TEST_F(FlattenRun, RelativeSourcePathIsTakenAgainstTheCurrentFolder)
{
    write("sub/a.jpg", "A");
    // options() is called before the current folder changes, so the selected paths come from root
    // as the fixture knows it; just the source path is made relative afterwards.
    FlattenOptions o = options();
    const CurrentFolderGuard here(work()); // on Windows a path relative across drives is empty
    o.sourcePath = fs::relative(root, work());
    // Both checks guard the test: an empty path would be refused and an absolute one would leave
    // the relative case untried.
    ASSERT_FALSE(o.sourcePath.empty());
    ASSERT_TRUE(o.sourcePath.is_relative());
    RunOutcome run = runFlatten(o);
    expectCounts(run.result, 1, 0, 0);
    EXPECT_EQ(readFile(root / "a.jpg"), "A");
    ASSERT_TRUE(run.result.undoLogPath().has_value());
    nlohmann::json log = readJson(*run.result.undoLogPath());
    // The log has to hold the full path, because an undo may run later from another current
    // folder, where a relative one would point elsewhere.
    EXPECT_EQ(log["root"], asLoggedFolder(root));
    EXPECT_EQ(log["entries"][0]["src"], asLogged(root, "sub/a.jpg"));
}

} // namespace
