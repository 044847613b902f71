// The flatten action as a user plays it: refusals, the confirmation, the run as confirmed whatever
// changes behind the dialog, real and simulated runs, cancelling, a drop during a run, a run
// that fails as a whole, and a screen closed during a run.

#include "controller_test_support.h"

#include <QSignalSpy>

using namespace qmtest;

namespace {

/// A snapshot of what the status bar and action row show.
struct Shot {
    bool running;
    QString status;
    std::int64_t current;
    std::int64_t total;
    std::size_t logLines;
    // Recorded with every redraw because the order matters: a test can tell whether a rescan was
    // already under way in the very redraw that showed the run as ended, which reading the state
    // afterwards can't prove.
    bool scanning;
};

/// An engine that reports many files at full speed and moves none.
class ChattyEngine : public FlattenEngine {
public:
    // Used by the engine and by the expectations alike, so the last report, the total and the
    // processed count stay equal. The status text expected in progressRedrawsAreCoalesced spells
    // the figure out as 100000 and has to follow a change here.
    static constexpr int reports = 100000;
    // Calls back reports + 1 times without a pause: first 0 with an empty name, then 1 up to
    // 100000, so the count never falls. The options are ignored and no file is touched, hence the
    // 100000 files in the result have nothing to do with the single file in the test's folder.
    FlattenResult flatten(const FlattenOptions&, const ProgressCallback& onProgress) const override
    {
        onProgress(FlattenProgress(0, reports, ""));
        for (int i = 1; i <= reports; ++i) {
            onProgress(FlattenProgress(i, reports, "file" + std::to_string(i)));
        }
        return FlattenResult(reports, 0, 0, std::nullopt, {});
    }
};

} // namespace

// In these tests the temporary folder and the host are declared before the state, so the state
// goes first at the end of a test and the host it was built with is still there. Runs with
// HeldEngine stop at a known file, which lets a test act in the middle of a run without relying on
// timing.
class FlattenActionTest : public QObject {
    Q_OBJECT

private:
    // Replaced around each test and each data row by init and cleanup, so the undo logs a test
    // counts come from its own runs.
    std::unique_ptr<UndoLogHome> m_home;

    /// Chooses `folder` as the source by a drop and waits for its list.
    static bool chooseSource(HomePageState& state, const QString& folder)
    {
        state.handleDrop({folder});
        // Waiting for the flag to fall works because handleDrop has raised it by the time it
        // returns; a flag raised later would let the wait end on an empty list. The result goes
        // back to the caller, which checks it with QVERIFY.
        return waitUntil([&] { return !state.scanning(); });
    }

    /// Subscribes `shots` to every change of `state`.
    static void watch(HomePageState& state, std::vector<Shot>& shots)
    {
        // The values are copied at the moment of the signal, so a Shot keeps an intermediate state
        // that is overwritten later. Call this after the setup: the tests index into the vector
        // and expect element 0 to be the first redraw caused by the flatten action. The state is
        // also the connection's context object, so the connection ends with it.
        QObject::connect(&state, &HomePageState::changed, &state, [&state, &shots] {
            shots.push_back({state.running(), state.statusText(), state.progressCurrent(), state.progressTotal(),
                             state.logs().size(), state.scanning()});
        });
    }

private Q_SLOTS:
    void init() { m_home = std::make_unique<UndoLogHome>(); }
    void cleanup() { m_home.reset(); }

    // The situation strings are keys for the chain of conditions in refusalsChangeNothing. A new
    // row needs a branch there as well; without one it would run with an ordinary source and fully
    // ticked list, and no refusal would come.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("no source") << "no source"
                                   << "Select a valid source folder first.";
        QTest::newRow("source deleted after choosing") << "source gone"
                                                       << "Select a valid source folder first.";
        QTest::newRow("nothing ticked") << "none ticked"
                                        << "Select at least one file to flatten.";
        // Expects the same message as an empty selection, because a tick counts for a run only
        // while the filters show its file.
        QTest::newRow("filter hides every ticked file") << "ticked hidden"
                                                        << "Select at least one file to flatten.";
        QTest::newRow("destination inside source") << "dest inside"
                                                   << "Destination folder cannot be inside the source folder.";
        QTest::newRow("destination inside source, written roundabout")
            << "dest inside roundabout"
            << "Destination folder cannot be inside the source folder.";
    }

    // Puts the screen into one refused situation, then demands that startFlatten answers with a
    // single alert and leaves everything else alone: no question, no redraw, no new status or log
    // line, no file touched and no undo log written.
    void refusalsChangeNothing()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QString source = dir.path() + "/src";
        writeFile(source, "a.txt");
        writeFile(source, "sub/b.jpg");
        ScriptedHost host;
        HomePageState state(host);
        if (situation != "no source") {
            QVERIFY(chooseSource(state, source));
        }
        // Deleted after the scan has ended, so a source is chosen and its list was filled. The
        // refusal therefore has to come from a look at the disk when the run is requested.
        if (situation == "source gone") {
            QVERIFY(QDir(source).removeRecursively());
        }
        if (situation == "none ticked") {
            state.selectNoneVisible();
        }
        if (situation == "ticked hidden") {
            // The list is a.txt, sub/b.jpg, so index 1 unticks the image. With the images filter
            // the one visible file is unticked and the ticked a.txt is hidden, which leaves
            // nothing to flatten.
            state.toggleFile(1); // sub/b.jpg
            state.setCategoryFilter(Category::images);
        }
        if (situation == "dest inside") {
            // The folder inner is never created, so the check has to work for a destination that
            // doesn't exist yet.
            QVERIFY(pickDest(state, host, source + "/sub/inner"));
        }
        if (situation == "dest inside roundabout") {
            // Leads to src/sub, but the text goes on with "/./src" where the source has "/src".
            // Comparing the two texts by prefix would miss that one lies inside the other.
            QVERIFY(pickDest(state, host, dir.path() + "/./src/sub/../sub"));
        }
        // Gives the log something to lose. The size of 1 checked below shows that it was neither
        // emptied, as at the start of a run, nor given a line about the refusal.
        state.addLog(LogEntry("earlier line", LogType::info));
        const QStringList before = filesBelow(dir.path());

        // Created after the setup, whose own changes would otherwise be counted.
        QSignalSpy changes(&state, &HomePageState::changed);
        state.startFlatten();
        QTRY_COMPARE(host.openDialogs, 0);
        QCOMPARE(host.alerts(), QStringList{message});
        QVERIFY(host.confirms().isEmpty());
        QCOMPARE(changes.count(), 0);
        QVERIFY(!state.running());
        QCOMPARE(state.statusText(), QStringLiteral("Ready"));
        QCOMPARE(state.logs().size(), std::size_t(1));
        QCOMPARE(filesBelow(dir.path()), before);
        QVERIFY(m_home->logs().isEmpty());
    }

    // The verb follows the mode and the place follows the destination: no destination, or one with
    // the source's own text, reads as "the same folder", and another folder is named by its path.
    void confirmationSaysWhatWillHappen_data()
    {
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("organize");
        QTest::addColumn<QString>("dest"); // "", "same text" or "other"
        QTest::addColumn<bool>("deleteSource");
        // The question's first line (%DEST% stands for the other folder); none for a dry run.
        QTest::addColumn<QString>("expected");

        QTest::newRow("dry run, copy, in place, organised") << true << true << true << "" << false << "";
        QTest::newRow("move in place") << false << false << false << "" << false
                                       << "3 file(s) will be moved into: the same folder\n";
        // Deleting is ticked here, yet the question must not announce it: with the source as its
        // own destination there is no separate folder that would make the source superfluous.
        QTest::newRow("destination with the source's text, delete ticked")
            << false << false << false << "same text" << true << "3 file(s) will be moved into: the same folder\n";
        QTest::newRow("copy to another folder")
            << false << true << false << "other" << false << "3 file(s) will be copied into: %DEST%\n";
        QTest::newRow("move to another folder, delete source")
            << false << false << false << "other" << true << "3 file(s) will be moved into: %DEST%\n";
        QTest::newRow("dry run, another folder, organised, delete source")
            << true << false << true << "other" << true << "";
    }

    // No answer is queued in confirmAnswers, and the host then declines. Rows with a question can
    // thus check its text and, with the same run, that asking alone creates no folder and moves no
    // file.
    void confirmationSaysWhatWillHappen()
    {
        QFETCH(bool, dryRun);
        QFETCH(bool, copy);
        QFETCH(bool, organize);
        QFETCH(QString, dest);
        QFETCH(bool, deleteSource);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        const QString source = dir.path() + "/src";
        const QString other = dir.path() + "/elsewhere";
        for (const char* name : {"a.txt", "sub/b.jpg", "sub/c.mp3", "sub/d.zip"}) {
            writeFile(source, name);
        }
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(chooseSource(state, source));
        // Unticks one of the four files, which gives the 3 in the expected questions. A count
        // taken from the whole list would read 4.
        state.toggleFile(3);
        state.setDryRun(dryRun);
        state.setMode(copy ? FlattenMode::copy : FlattenMode::move);
        state.setOrganizeByCategory(organize);
        state.setDeleteSourceAfter(deleteSource);
        if (!dest.isEmpty()) {
            QVERIFY(pickDest(state, host, dest == "other" ? other : source));
        }
        const QStringList before = filesBelow(dir.path());

        if (dryRun) {
            // A dry run changes nothing, so it asks nothing.
            QVERIFY(flattenAndWait(state));
            QVERIFY(host.confirms().isEmpty());
            QCOMPARE(filesBelow(dir.path()), before);
            // Naming a destination must not create it, neither when it is picked nor during a
            // simulated run.
            QVERIFY(!QFileInfo::exists(other));
            return;
        }
        state.startFlatten();
        // Both waits are needed, in this order. The question is prepared before it opens, and
        // until then openDialogs is 0 as well, so waiting for 0 alone would succeed before
        // anything had been asked.
        QTRY_COMPARE(host.confirms().size(), 1);
        QTRY_COMPARE(host.openDialogs, 0);
        const QString question = host.confirms().first();
        // The replacement works on a copy of expected. The expected line ends in a newline and one
        // more is added, so an empty line must separate it from the part that begins with "From:
        // ".
        QVERIFY2(question.startsWith(QString(expected).replace("%DEST%", other) + "\nFrom: "), qPrintable(question));
        // Compares two truth values, so the sentence about deleting is required in the row that
        // moves elsewhere with deletion ticked and forbidden in the others that ask.
        QCOMPARE(question.endsWith("\nThe source folder will be deleted afterward."), deleteSource && dest == "other");
        // Declined: nothing happened.
        QVERIFY(host.alerts().isEmpty());
        QCOMPARE(filesBelow(dir.path()), before);
        QVERIFY(!QFileInfo::exists(other));
    }

    // Looks at the screen after an explicit no. One unticked file and one old log line serve as
    // marks: starting a run would empty the log, and a fresh list would not keep the tick taken
    // away here.
    void declinedConfirmationChangesNothing()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "sub/a.txt");
        writeFile(dir.path(), "sub/b.txt");
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(chooseSource(state, dir.path()));
        state.toggleFile(0);
        state.addLog(LogEntry("from before", LogType::warning));
        host.confirmAnswers.push_back(false);

        QSignalSpy started(&state, &HomePageState::runStarted);
        state.startFlatten();
        QTRY_COMPARE(host.confirms().size(), 1);
        QTRY_COMPARE(host.openDialogs, 0);
        QVERIFY(host.alerts().isEmpty());
        QCOMPARE(started.count(), 0);
        // Preparing the question has a flag of its own, apart from running. It must be down again
        // after a no, although no run followed that could have cleared it.
        QVERIFY(!state.checking());
        QCOMPARE(state.statusText(), QStringLiteral("Ready"));
        QCOMPARE(state.logs().size(), std::size_t(1));
        QCOMPARE(state.selectedCount(), 1);
        QVERIFY(!state.fileAt(0).selected);
        QCOMPARE(filesBelow(dir.path()), (QStringList{"sub/a.txt", "sub/b.txt"}));
    }

    void changesWhileConfirmingDoNotChangeTheRun_data()
    {
        // Qt Test stores a const char* streamed into a row as a QString, which is why the column
        // has that type although the loop runs over plain literals.
        QTest::addColumn<QString>("change");
        for (const char* change :
             {"filter", "category", "tick all", "tick none", "copy", "dry run", "by category", "skip clashes",
              "other destination", "no destination", "delete source", "dropped source"}) {
            QTest::newRow(change) << change;
        }
    }

    // Alters one setting from inside the open question, after startFlatten has fixed what it will
    // do and before the yes arrives. The expectations are the same for all rows, so a setting that
    // is read again after the yes shows up as a difference on disk or in the texts.
    void changesWhileConfirmingDoNotChangeTheRun()
    {
        QFETCH(QString, change);

        QTemporaryDir dir;
        const QString source = dir.path() + "/src";
        const QString dest = dir.path() + "/out";
        const QString other = dir.path() + "/other";
        const QString dropped = dir.path() + "/dropped";
        // The two files called one.txt clash in the destination, so a run as confirmed gives one
        // of them a new name. Skipping clashes or sorting by category would give a different set
        // of files.
        for (const char* name : {"a/one.txt", "a/two.jpg", "b/one.txt", "b/four.pdf"}) {
            writeFile(source, name);
        }
        writeFile(dropped, "deep/y.txt");
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(chooseSource(state, source));
        // Looked up by name, so the test doesn't depend on the order of the list. With four.pdf
        // unticked 3 files remain, and the "tick all" row would show a fourth in the destination
        // if the new ticks were used.
        state.toggleFile(static_cast<int>(visibleNames(state).indexOf("b/four.pdf")));
        QVERIFY(pickDest(state, host, dest));
        host.confirmAnswers.push_back(true);
        // A QVERIFY that fails in here returns from the lambda and not from the test: the failure
        // is recorded, but the question is still answered and the run goes on.
        host.whileConfirmOpen = [&] {
            if (change == "filter") {
                state.setFilterQuery("one");
            }
            if (change == "category") {
                state.setCategoryFilter(Category::images);
            }
            if (change == "tick all") {
                state.selectAllVisible();
            }
            if (change == "tick none") {
                state.selectNoneVisible();
            }
            if (change == "copy") {
                state.setMode(FlattenMode::copy);
            }
            if (change == "dry run") {
                state.setDryRun(true);
            }
            if (change == "by category") {
                state.setOrganizeByCategory(true);
            }
            if (change == "skip clashes") {
                state.setConflictStrategy(ConflictStrategy::skip);
            }
            if (change == "other destination") {
                QVERIFY(pickDest(state, host, other));
            }
            if (change == "no destination") {
                state.clearDest();
            }
            if (change == "delete source") {
                state.setDeleteSourceAfter(true);
            }
            if (change == "dropped source") {
                // Waits for the new list while the question is still open, so the yes arrives when
                // the screen already shows another source with other ticks.
                QVERIFY(chooseSource(state, dropped));
            }
        };

        QVERIFY(flattenAndWait(state));
        // One question for the whole run: a change made behind the dialog doesn't lead to a second
        // one.
        QCOMPARE(host.confirms().size(), 1);
        QVERIFY(host.confirms().first().startsWith("3 file(s) will be moved into: " + dest + "\n"));
        QCOMPARE(host.alerts(), QStringList{"Operation Finished\n\n3 file(s) processed.\n\n"
                                            "1 file got a new name, as theirs was taken."});
        // Exactly the confirmed run: the three ticked files moved, the source kept.
        QCOMPARE(filesBelow(dir.path()), (QStringList{"dropped/deep/y.txt", "out/one (1).txt", "out/one.txt",
                                                      "out/two.jpg", "src/b/four.pdf"}));
    }

    // The folder confirmed is checked again after the yes. By then a valid new source is on the
    // screen, and the run must neither fall back on it nor start with the folder that has gone.
    void confirmedSourceGoneIsRefused()
    {
        QTemporaryDir dir;
        const QString source = dir.path() + "/src";
        const QString dropped = dir.path() + "/dropped";
        writeFile(source, "sub/a.txt");
        writeFile(dropped, "deep/y.txt");
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(chooseSource(state, source));
        host.confirmAnswers.push_back(true);
        host.whileConfirmOpen = [&] {
            QVERIFY(QDir(source).removeRecursively());
            QVERIFY(chooseSource(state, dropped));
        };

        state.startFlatten();
        // Waits for the alert itself. The number of open dialogs would be no help here, as it is 0
        // before the question opens too.
        QTRY_COMPARE(host.alerts(), QStringList{"Select a valid source folder first."});
        QVERIFY(!state.running());
        QCOMPARE(state.statusText(), QStringLiteral("Ready"));
        QCOMPARE(filesBelow(dir.path()), QStringList{"dropped/deep/y.txt"});
        QVERIFY(m_home->logs().isEmpty());
    }

    // Follows one ordinary run from start to finish: the redraws, the alert, the log with its
    // signals and scrolling, the files on disk, the rescanned list and the undo log.
    void moveInPlaceReportsAndRescans()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        writeFile(root, "top.txt");
        writeFile(root, "sub/a.txt");
        writeFile(root, "sub/deeper/b.jpg");
        writeFile(root, "other/c.pdf");
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(chooseSource(state, root));
        host.confirmAnswers.push_back(true);
        std::vector<Shot> shots;
        // Connected once the source has been listed, so the redraws of the scan don't shift the
        // indexes used below.
        watch(state, shots);
        QSignalSpy cleared(&state, &HomePageState::logCleared);
        QSignalSpy appended(&state, &HomePageState::logLinesAppended);

        QVERIFY(flattenAndWait(state));

        // First the question is prepared, then the run starts: "Processing…", counters at 0, log
        // emptied; at its end, the counts.
        QVERIFY(shots.size() >= 4);
        QCOMPARE(shots[0].status, QStringLiteral("Checking what the run will do\u2026"));
        QCOMPARE(shots[1].status, QStringLiteral("Ready"));
        const Shot& start = shots[2];
        QCOMPARE(start.running, true);
        QCOMPARE(start.status, QStringLiteral("Processing\u2026"));
        // Still 0 although four files are ticked, since the total comes with the engine's reports
        // and none has arrived at this point.
        QCOMPARE(start.total, 0);
        QCOMPARE(start.logLines, std::size_t(0));
        QVERIFY(!state.running());
        QCOMPARE(state.statusText(), QStringLiteral("3 file(s) processed, 0 skipped, 0 error(s)"));
        // The counters include top.txt, which already lies in the root, so they end at 4 of 4
        // while the status counts the 3 files that moved.
        QCOMPARE(state.progressCurrent(), 4);
        QCOMPARE(state.progressTotal(), 4);
        // The 3 subfolders are sub/deeper, sub and other. sub becomes empty only once deeper has
        // been removed, so the count includes folders emptied by the clearing itself.
        QCOMPARE(host.alerts(), QStringList{"Operation Finished\n\n3 file(s) processed.\n\n1 file already in place.\n"
                                            "3 emptied subfolders removed."});

        // The log got the run's lines, in the engine's order, and scrolls to its end.
        QStringList lines;
        for (const auto& entry : state.logs()) {
            lines << QString::fromUtf8(entry.message());
        }
        QCOMPARE(lines.size(), 4);
        // Counts the three move lines without fixing which file comes first. top.txt stays where
        // it is and gets no line, so 3 moves and the closing line make 4.
        QCOMPARE(QStringList(lines.mid(0, 3)).join(',').count("Moved: "), 3);
        QCOMPARE(lines.last(), QStringLiteral("Removed 3 empty subfolder(s)."));
        QCOMPARE(cleared.count(), 1);
        // The lines arrive in one batch: a single signal covers all 4, beginning at 0 because the
        // log was emptied at the start.
        QCOMPARE(appended.count(), 1);
        QCOMPARE(appended.first(), (QVariantList{0, 4}));
        // The scroll can come later than the end of the run, hence the wait. One request is
        // expected for the whole batch, not one for each line.
        QVERIFY(waitUntil([&] { return !host.scrolls.empty(); }));
        QCOMPARE(host.scrolls, std::vector<int>{150});

        // On disk, and in the rescanned list.
        QCOMPARE(filesBelow(root), (QStringList{"a.txt", "b.jpg", "c.pdf", "top.txt"}));
        QVERIFY(foldersBelow(root).isEmpty());
        // The end state's redraw already shows the rescan under way.
        const auto end = std::find_if(shots.begin() + 2, shots.end(), [](const Shot& shot) { return !shot.running; });
        QVERIFY(end != shots.end() && end->scanning);
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QCOMPARE(visibleNames(state), (QStringList{"a.txt", "b.jpg", "c.pdf", "top.txt"}));

        QVERIFY(state.lastUndoLogPath());
        QCOMPARE(m_home->logs().size(), 1);
        // The path the state offers for undoing must be the one log that this run wrote into the
        // log folder.
        QCOMPARE(text(*state.lastUndoLogPath()), m_home->logDir() + "/" + m_home->logs().first());
    }

    // Nine files split three ways: a.txt and b.txt are already in place, the five in sub1 move,
    // and the two in sub2 and sub3 clash with the first two and are skipped. Just sub1 ends up
    // empty, so the summary names one removed subfolder, in the singular.
    void skippedDuplicatesShowInStatusAndSummary()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        for (const char* name : {"a.txt", "b.txt", "sub1/c.txt", "sub1/d.txt", "sub1/e.txt", "sub1/f.txt", "sub1/g.txt",
                                 "sub2/a.txt", "sub3/b.txt"}) {
            writeFile(root, name);
        }
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(chooseSource(state, root));
        state.setConflictStrategy(ConflictStrategy::skip);
        host.confirmAnswers.push_back(true);

        QVERIFY(flattenAndWait(state));
        QCOMPARE(state.statusText(), QStringLiteral("5 file(s) processed, 2 skipped, 0 error(s)"));
        QCOMPARE(host.alerts(), QStringList{"Operation Finished\n\n5 file(s) processed. (2 duplicates skipped)\n\n"
                                            "2 files already in place.\n1 emptied subfolder removed."});
        QCOMPARE(filesBelow(root), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt",
                                                "sub2/a.txt", "sub3/b.txt"}));
    }

    // The counterpart to the refusal for hidden ticks: both files are ticked and the filter shows
    // one of them, so the run goes ahead with sub/b.jpg alone. sub/a.txt keeps its place, and with
    // it the folder sub.
    void ticksHiddenByFiltersAreNotHandled()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "sub/a.txt");
        writeFile(dir.path(), "sub/b.jpg");
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(chooseSource(state, dir.path()));
        state.setCategoryFilter(Category::images);
        host.confirmAnswers.push_back(true);

        QVERIFY(flattenAndWait(state));
        QCOMPARE(host.confirms().size(), 1);
        QVERIFY(host.confirms().first().startsWith("1 file(s) will be moved into: the same folder\n"));
        QVERIFY(host.confirms().first().contains("\u2022 1 file moved"));
        QCOMPARE(state.statusText(), QStringLiteral("1 file(s) processed, 0 skipped, 0 error(s)"));
        QCOMPARE(filesBelow(dir.path()), (QStringList{"b.jpg", "sub/a.txt"}));
    }

    // Combines copying and sorting by category with a dry run, so a setting that slipped past the
    // simulation would show as a new file or folder. The list, its ticks and the undo target must
    // come through unchanged.
    void dryRunTouchesNothingAndKeepsTheList()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        for (const char* name : {"sub/a.txt", "sub/b.jpg", "sub/c.mp3", "sub/d.zip"}) {
            writeFile(root, name);
        }
        // Written before the state exists, so there is an undo target from the start. Without it,
        // an unchanged target would merely mean that both values were empty.
        writeFile(m_home->logDir(), "undo_1.json", R"({"mode":"move","root":"/","dest":"/","entries":[]})");
        ScriptedHost host;
        HomePageState state(host);
        state.initState(root);
        // Waits for the list and the undo target together, so that neither is still missing when
        // the target is remembered for the comparison below.
        QVERIFY(waitUntil([&] { return state.fileCount() == 4 && state.lastUndoLogPath(); }));
        const auto undoTarget = state.lastUndoLogPath();
        state.toggleFile(3);
        state.setDryRun(true);
        state.setMode(FlattenMode::copy);
        state.setOrganizeByCategory(true);
        host.confirmAnswers.push_back(true);

        std::vector<Shot> shots;
        watch(state, shots);
        QVERIFY(flattenAndWait(state));
        QCOMPARE(state.statusText(), QStringLiteral("Dry Run Preview: 3 file(s) simulated"));
        QCOMPARE(host.alerts(),
                 QStringList{"Dry Run Simulation Complete\n\n3 file(s) simulated. No files were modified."});
        QCOMPARE(state.logs().front().message(), std::string("=== DRY RUN SIMULATION MODE (No files modified) ==="));
        // No rescan: the list, ticks included, stays as it was.
        QVERIFY(!shots.empty() && !shots.back().running && !shots.back().scanning);
        QVERIFY(!state.scanning());
        QCOMPARE(state.selectedCount(), 3);
        QVERIFY(!state.fileAt(3).selected);
        QCOMPARE(state.lastUndoLogPath(), undoTarget);
        QCOMPARE(m_home->logs(), QStringList{"undo_1.json"});
        QCOMPARE(filesBelow(root), (QStringList{"sub/a.txt", "sub/b.jpg", "sub/c.mp3", "sub/d.zip"}));
        // Even an empty category folder would count as a change, and a list of files alone would
        // not reveal it.
        QCOMPARE(foldersBelow(root), QStringList{"sub"});
    }

    // When the run has deleted the source, the former destination takes its place on the screen
    // and the destination is cleared. This is the one case in these tests where the end of a run
    // changes the chosen source.
    void moveElsewhereWithDeleteShowsTheDestination()
    {
        QTemporaryDir dir;
        const QString source = dir.path() + "/src";
        const QString dest = dir.path() + "/out";
        writeFile(source, "b.txt");
        writeFile(source, "sub/a.txt");
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(chooseSource(state, source));
        QVERIFY(pickDest(state, host, dest));
        state.setDeleteSourceAfter(true);
        host.confirmAnswers.push_back(true);

        QVERIFY(flattenAndWait(state));
        QCOMPARE(state.statusText(), QStringLiteral("2 file(s) processed, 0 skipped, 0 error(s)"));
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(filesBelow(dest), (QStringList{"a.txt", "b.txt"}));
        // The source is gone: the list shows where its files went.
        QCOMPARE(state.sourcePath(), std::optional<QString>(dest));
        QVERIFY(!state.destPath());
        // The scan of the new source goes on after the run has ended, so the names are awaited.
        QTRY_COMPARE(visibleNames(state), (QStringList{"a.txt", "b.txt"}));
    }

    void cancelAfterSomeFilesKeepsTheSourceAndRescans()
    {
        QTemporaryDir dir;
        const QString source = dir.path() + "/src";
        const QString dest = dir.path() + "/out";
        for (int i = 1; i <= 5; ++i) {
            // arg replaces both occurrences of %1, giving sub1/f1.txt to sub5/f5.txt: five names
            // without a clash, so the counts below depend on the cancelling alone.
            writeFile(source, QStringLiteral("sub%1/f%1.txt").arg(i));
        }
        auto engine = std::make_shared<HeldEngine>(3);
        ScriptedHost host;
        HomePageState state(host, engine);
        QVERIFY(chooseSource(state, source));
        QVERIFY(pickDest(state, host, dest));
        state.setDeleteSourceAfter(true);
        host.confirmAnswers.push_back(true);

        QSignalSpy finished(&state, &HomePageState::runFinished);
        state.startFlatten();
        // The run holds before its third file; the status bar names the second.
        QVERIFY(waitUntil([&] { return engine->holding() && state.progressCurrent() == 2; }));
        QVERIFY(state.running());
        QVERIFY(state.cancelAvailable());
        QCOMPARE(state.progressTotal(), 5);
        // Checks the shape of the name and not a particular file, since the order in which the
        // engine takes the files isn't the point here.
        QVERIFY(state.statusText().startsWith("f") && state.statusText().endsWith(".txt"));
        QVERIFY(!state.cancelRequested());
        // Asked twice on purpose: the second request must change nothing. The test doesn't call
        // release, so the request itself has to bring the engine out of its hold.
        state.requestCancel();
        state.requestCancel();
        QVERIFY(state.cancelRequested());
        QVERIFY(finished.wait(20000));

        QCOMPARE(state.statusText(), QStringLiteral("2 file(s) processed, 0 skipped, 0 error(s)"));
        QCOMPARE(host.alerts(), QStringList{"Stopped after 2 of 5 files\n\n2 file(s) processed."});
        QCOMPARE(QString::fromUtf8(state.logs().back().message()), QStringLiteral("Cancelled by user."));
        QVERIFY(state.logs().back().type() == LogType::warning);
        QCOMPARE(state.progressCurrent(), 2);
        // The request stays readable after the end, together with the counter at 2. It isn't reset
        // when the run finishes.
        QVERIFY(state.cancelRequested());
        // The engine kept the source, so the screen keeps it and lists what is left.
        QCOMPARE(filesBelow(dest).size(), 2);
        // Of the five files 2 moved and 3 are left. Deleting the source was ticked, but a
        // cancelled run must not carry it out, as these three would be lost.
        QCOMPARE(filesBelow(source).size(), 3);
        QCOMPARE(state.sourcePath(), std::optional<QString>(source));
        QCOMPARE(state.destPath(), std::optional<QString>(dest));
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QCOMPARE(state.fileCount(), 3);
        // The undo log lists just the two files moved.
        QVERIFY(state.lastUndoLogPath());
        QFile log(text(*state.lastUndoLogPath()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The quotes belong to the pattern: they match the key that each entry has, and not the
        // folder called src inside the paths, where slashes surround the name.
        QCOMPARE(log.readAll().count("\"src\""), 2);
    }

    // The source on the screen and the source of the run are separate once the run has started. A
    // drop replaces the first at once and is scanned while the engine holds, and the run still
    // finishes in the folder it began with.
    void dropDuringRunReplacesSourceButNotTheRun()
    {
        QTemporaryDir dir;
        const QString first = dir.path() + "/first";
        const QString second = dir.path() + "/second";
        for (const char* name : {"a/x1.txt", "a/x2.txt", "b/x3.txt"}) {
            writeFile(first, name);
        }
        writeFile(second, "deep/y.txt");
        auto engine = std::make_shared<HeldEngine>(2);
        ScriptedHost host;
        HomePageState state(host, engine);
        QVERIFY(chooseSource(state, first));
        host.confirmAnswers.push_back(true);

        QSignalSpy finished(&state, &HomePageState::runFinished);
        state.startFlatten();
        QVERIFY(waitUntil([&] { return engine->holding(); }));
        state.handleDrop({second});
        QCOMPARE(state.sourcePath(), std::optional<QString>(second));
        // The first folder has three files and the second one, so a count of 1 proves that the new
        // list has arrived and not just that the old one is still showing.
        QVERIFY(waitUntil([&] { return !state.scanning() && state.fileCount() == 1; }));
        QVERIFY(state.running());
        engine->release();
        QVERIFY(finished.wait(20000));

        QCOMPARE(state.statusText(), QStringLiteral("3 file(s) processed, 0 skipped, 0 error(s)"));
        QCOMPARE(filesBelow(first), (QStringList{"x1.txt", "x2.txt", "x3.txt"}));
        QCOMPARE(filesBelow(second), QStringList{"deep/y.txt"});
        // The end of the run may set off another scan. Whatever it lists must belong to the
        // dropped folder and not bring back the one that was flattened.
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QCOMPARE(visibleNames(state), QStringList{"deep/y.txt"});
    }

    void runThatFailsAsAWholeIsReportedOnce()
    {
        QTemporaryDir dir;
        const QString source = dir.path() + "/src";
        writeFile(source, "sub/a.txt");
        // An ordinary file stands where the destination's parent folder would have to be, so
        // creating blocker/out cannot succeed. The run then fails before it reaches a single file.
        writeFile(dir.path(), "blocker", "not a folder");
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(chooseSource(state, source));
        QVERIFY(pickDest(state, host, dir.path() + "/blocker/out"));
        host.confirmAnswers.push_back(true);
        std::vector<Shot> shots;
        watch(state, shots);

        QVERIFY(flattenAndWait(state));
        QVERIFY(!state.running());
        QVERIFY2(state.statusText().startsWith("Flatten failed: Could not create destination folder"),
                 qPrintable(state.statusText()));
        QCOMPARE(state.logs().size(), std::size_t(1));
        QVERIFY(state.logs().front().type() == LogType::error);
        const QString reason = QString::fromUtf8(state.logs().front().message());
        QVERIFY(reason.startsWith("Could not create destination folder"));
        // The alert repeats the reason from the log word for word, so the texts in both places
        // have to come from the same message.
        QCOMPARE(host.alerts(), QStringList{"Flatten Failed\n\n" + reason});
        // Four redraws: the question prepared (begun, done), the run's start and its end.
        QCOMPARE(shots.size(), std::size_t(4));
        QCOMPARE(filesBelow(dir.path()), (QStringList{"blocker", "src/sub/a.txt"}));
        QVERIFY(!state.lastUndoLogPath());
        QCOMPARE(state.sourcePath(), std::optional<QString>(source));
        QCOMPARE(state.fileCount(), 1);
    }

    void progressRedrawsAreCoalesced()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "a.txt");
        ScriptedHost host;
        HomePageState state(host, std::make_shared<ChattyEngine>());
        QVERIFY(chooseSource(state, dir.path()));
        // A dry run asks no question, so the two redraws of its preparation don't occur and the
        // first Shot already belongs to the run. The loop below depends on that.
        state.setDryRun(true);
        host.confirmAnswers.push_back(true);
        std::vector<Shot> shots;
        watch(state, shots);

        QVERIFY(flattenAndWait(state));
        // 100,000 reports, a few dozen redraws at most; the last one shows the final report.
        QVERIFY2(shots.size() < 500, qPrintable(QString::number(shots.size())));
        QCOMPARE(shots.back().running, false);
        QCOMPARE(state.progressCurrent(), ChattyEngine::reports);
        QCOMPARE(state.progressTotal(), ChattyEngine::reports);
        // Leaves out the first and the last Shot. Those between must all be of a running state
        // with a count that never goes back, so merging reports may drop values but not reorder
        // them.
        for (std::size_t i = 1; i + 1 < shots.size(); ++i) {
            QVERIFY(shots[i].running);
            QVERIFY(shots[i].current >= shots[i - 1].current);
        }
        QCOMPARE(state.statusText(), QStringLiteral("Dry Run Preview: 100000 file(s) simulated"));
    }

    void screenDestroyedDuringARunStopsItAndHearsNothingMore()
    {
        QTemporaryDir dir;
        const QString source = dir.path() + "/src";
        for (const char* name : {"a/x1.txt", "a/x2.txt", "b/x3.txt"}) {
            writeFile(source, name);
        }
        auto engine = std::make_shared<HeldEngine>(2);
        ScriptedHost host;
        // Held by pointer so that the screen can be destroyed in mid-run while the host and the
        // engine live on to be examined.
        auto state = std::make_unique<HomePageState>(host, engine);
        QVERIFY(chooseSource(*state, source));
        host.confirmAnswers.push_back(true);
        QSignalSpy started(state.get(), &HomePageState::runStarted);
        QSignalSpy finished(state.get(), &HomePageState::runFinished);

        state->startFlatten();
        QVERIFY(waitUntil([&] { return engine->holding(); }));
        QCOMPARE(started.count(), 1);
        QVERIFY(started.first().first().value<RunKind>() == RunKind::flatten);
        // Drops what was shown so far, such as the question, so that a message arriving after the
        // destruction stands out.
        host.shown.clear();
        state.reset();
        // Gives late results time to arrive. Checking straight after the reset would prove
        // nothing, since a message still under way could not have been seen yet.
        settle();

        // The run stopped before its second file (the first of the list moved up), and its end
        // reached no one.
        QCOMPARE(filesBelow(source), (QStringList{"a/x2.txt", "b/x3.txt", "x1.txt"}));
        QCOMPARE(finished.count(), 0);
        QVERIFY(host.shown.empty());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code, which is required because a class with Q_OBJECT is declared in this source
// file.
QTEST_GUILESS_MAIN(FlattenActionTest)
#include "flatten_action_test.moc"
