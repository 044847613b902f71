// Choosing and clearing the source and destination: the pickers, drops and the hover flag.

#include "controller_test_support.h"

#include <QSignalSpy>

using namespace qmtest;

// The tests drive HomePageState by its calls and let ScriptedHost play the user: folders queued in
// pickAnswers are handed to the pickers, and alerts and picker titles are recorded. Scans finish
// later than the calls that start them, so a test waits before it reads the list.
class FolderSelectionTest : public QObject {
    Q_OBJECT

private:
    // Made afresh for each test and each data row, so undo logs left by one don't reach the next.
    std::unique_ptr<UndoLogHome> m_home;

private Q_SLOTS:
    void init() { m_home = std::make_unique<UndoLogHome>(); }
    void cleanup() { m_home.reset(); }

    void pickSourceSetsAndScansTheChosenFolder()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "sub/a.txt");
        writeFile(dir.path(), "b.txt");
        ScriptedHost host;
        HomePageState state(host);
        // Queued before the picker opens. A picker that finds no answer counts as cancelled, which
        // is what cancelledPickersChangeNothing builds on.
        host.pickAnswers.push_back(dir.path());
        QSignalSpy finished(&state, &HomePageState::scanFinished);

        state.pickSource();
        QVERIFY(finished.wait(10000));
        QCOMPARE(host.pickTitles, QStringList{"Select source folder to flatten"});
        QCOMPARE(state.sourcePath(), std::optional<QString>(dir.path()));
        QVERIFY(!state.scanning());
        QCOMPARE(visibleNames(state), (QStringList{"b.txt", "sub/a.txt"}));
    }

    // Queues no answers, so both pickers are cancelled. A source is chosen beforehand, which makes
    // a cancel that clears it visible.
    void cancelledPickersChangeNothing()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "a.txt");
        ScriptedHost host;
        HomePageState state(host);
        state.handleDrop({dir.path()});
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QSignalSpy changes(&state, &HomePageState::changed);

        state.pickSource();
        state.pickDest();
        // Both pickers were opened without waiting in between. Once this count is back at 0 both
        // have been answered, and the checks below cover the two together.
        QTRY_COMPARE(host.openDialogs, 0);
        QCOMPARE(host.pickTitles, (QStringList{"Select source folder to flatten", "Select destination folder"}));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(state.sourcePath(), std::optional<QString>(dir.path()));
        QVERIFY(!state.destPath());
        QCOMPARE(state.fileCount(), 1);
        QVERIFY(host.shown.empty());
    }

    void pickDestIsNotCheckedAndSameTextIsNoDifferentDestination()
    {
        QTemporaryDir dir;
        ScriptedHost host;
        HomePageState state(host);
        state.handleDrop({dir.path()});
        // Ticked while there is no destination at all, to show further down that picking and
        // clearing one leaves the option alone.
        state.setDeleteSourceAfter(true);

        QVERIFY(pickDest(state, host, dir.path()));
        QCOMPARE(state.destPath(), std::optional<QString>(dir.path()));
        QVERIFY(!state.diffDest());

        // Written differently, it counts as different here (no canonicalising), even inside the source.
        QVERIFY(pickDest(state, host, dir.path() + "/inside"));
        QVERIFY(state.diffDest());

        state.clearDest();
        QVERIFY(!state.destPath());
        QVERIFY(!state.diffDest());
        QVERIFY(state.deleteSourceAfter());
        QVERIFY(host.shown.empty());
    }

    // Only the first path decides: a file in front of a folder is refused, and the folder behind
    // it isn't tried. An empty drop is neither a choice nor a refusal, so it keeps the source and
    // raises no alert.
    void dropTakesTheFirstFolderOrRefusesAFile_data()
    {
        QTest::addColumn<QStringList>("dropped"); // names below the temporary folder
        QTest::addColumn<QString>("newSource");   // "" when the source must not change
        QTest::addColumn<bool>("refused");

        QTest::newRow("one folder") << QStringList{"second"} << "second" << false;
        QTest::newRow("three folders, first taken") << QStringList{"second", "first", "third"} << "second" << false;
        QTest::newRow("a file") << QStringList{"second/b.txt"} << "" << true;
        QTest::newRow("a file before a folder") << QStringList{"second/b.txt", "third"} << "" << true;
        QTest::newRow("a path that is gone") << QStringList{"missing"} << "" << true;
        QTest::newRow("nothing") << QStringList{} << "" << false;
    }

    void dropTakesTheFirstFolderOrRefusesAFile()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, newSource);
        QFETCH(bool, refused);

        QTemporaryDir dir;
        writeFile(dir.path(), "first/a.txt");
        writeFile(dir.path(), "second/b.txt");
        writeFile(dir.path(), "third/c.txt");
        ScriptedHost host;
        HomePageState state(host);
        state.handleDrop({dir.path() + "/first"});
        QVERIFY(waitUntil([&] { return !state.scanning(); }));

        state.setDragHovering(true);
        QVERIFY(state.dragHovering());
        QStringList paths;
        for (const QString& name : dropped) {
            paths << dir.path() + "/" + name;
        }
        QSignalSpy changes(&state, &HomePageState::changed);
        state.handleDrop(paths);
        // One redraw in every row, refusals and the empty drop included, because the hover flag
        // falls in any case. A new source and the start of its scan must share that redraw and not
        // add a second.
        QCOMPARE(changes.count(), 1);
        QVERIFY(!state.dragHovering());
        QCOMPARE(host.alerts(), refused ? QStringList{"Please drop a folder, not a file."} : QStringList{});

        // An empty newSource stands for "unchanged", which means the folder first that was chosen
        // at the beginning.
        const QString expectedSource = dir.path() + "/" + (newSource.isEmpty() ? QStringLiteral("first") : newSource);
        QCOMPARE(state.sourcePath(), std::optional<QString>(expectedSource));
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QCOMPARE(state.fileCount(), 1);
        // The three folders hold one file each, so the count alone could not tell them apart. The
        // name does: b.txt belongs to second and a.txt to first.
        QCOMPARE(text(state.fileAt(0).file), expectedSource + "/" + QString(newSource == "second" ? "b.txt" : "a.txt"));
    }

    // Covers the three ways in: a drop, the source picker and the destination picker. The texts
    // differ in "cannot be flattened" and "cannot be the destination", and the source chosen
    // before must survive all three refusals.
    void machineAndHomeFoldersAreRefusedWhenChosenOrDropped()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "photos/a.txt");
        ScriptedHost host;
        HomePageState state(host);
        state.handleDrop({dir.path() + "/photos"});
        QVERIFY(waitUntil([&] { return !state.scanning(); }));

        const QString home = qEnvironmentVariable("HOME");
        QVERIFY(!home.isEmpty());
        const QString rootRefusal =
            "Security restriction: \"/\" cannot be flattened: it is the root of the file system.";
        state.handleDrop({"/"});
        // Each answer is queued just before its picker is opened, so the home folder goes to the
        // source picker and /etc to the destination picker.
        host.pickAnswers.push_back(home);
        state.pickSource();
        host.pickAnswers.push_back("/etc");
        state.pickDest();
        QTRY_COMPARE(host.openDialogs, 0);
        QCOMPARE(host.alerts(),
                 (QStringList{
                     rootRefusal, "Security restriction: \"" + home + "\" cannot be flattened: it is your home folder.",
                     "Security restriction: \"/etc\" cannot be the destination: it is a folder of the operating "
                     "system."}));
        QCOMPARE(state.sourcePath(), std::optional<QString>(dir.path() + "/photos"));
        QVERIFY(!state.destPath());
        QVERIFY(!state.scanning());
        QCOMPARE(state.fileCount(), 1);
    }

    void newSourceKeepsDestinationOptionsFiltersLogAndStatus()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "one/a.jpg");
        writeFile(dir.path(), "two/b.jpg");
        ScriptedHost host;
        HomePageState state(host);
        state.handleDrop({dir.path() + "/one"});
        QVERIFY(pickDest(state, host, dir.path() + "/out"));
        state.setMode(FlattenMode::copy);
        state.setConflictStrategy(ConflictStrategy::skip);
        state.setOrganizeByCategory(true);
        state.setCategoryFilter(Category::images);
        // Filters that tell the folders apart: b.jpg passes both, while a.jpg from the first
        // folder fails the text. The new list showing exactly b.jpg proves that they apply to the
        // new source too.
        state.setFilterQuery("b");
        state.addLog(LogEntry("line", LogType::success));

        state.handleDrop({dir.path() + "/two"});
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QCOMPARE(visibleNames(state), QStringList{"b.jpg"});

        // Clearing goes further than replacing, as it leaves no source and no files, but it has to
        // keep the same settings, filters and log.
        state.clearSource();
        QVERIFY(!state.sourcePath());
        QCOMPARE(state.fileCount(), 0);
        QCOMPARE(state.destPath(), std::optional<QString>(dir.path() + "/out"));
        QVERIFY(state.mode() == FlattenMode::copy);
        QVERIFY(state.conflictStrategy() == ConflictStrategy::skip);
        QVERIFY(state.organizeByCategory());
        QCOMPARE(state.categoryFilter(), std::optional(Category::images));
        QCOMPARE(state.filterQuery(), QStringLiteral("b"));
        QCOMPARE(state.logs().size(), std::size_t(1));
        QCOMPARE(state.statusText(), QStringLiteral("Ready"));
    }

    // A scan can outlast the screen that asked for it, either after dispose or after destruction.
    // In both cases its result must be dropped and no signal sent.
    void closedScreenDropsLateResults()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "a.txt");
        auto engine = std::make_shared<HeldScanEngine>();
        // Set before the scan starts, so that the listing is certain to be unfinished when dispose
        // is called.
        engine->hold(dir.path());
        ScriptedHost host;
        auto state = std::make_unique<HomePageState>(host, engine);
        QSignalSpy finished(state.get(), &HomePageState::scanFinished);
        state->scanFolder(dir.path());
        state->dispose();
        engine->release();
        // Makes sure that the scan really came to its end. Otherwise the count of 0 below could
        // simply mean that no result existed yet.
        QVERIFY(waitUntil([&] { return engine->scansEnded() == 1; }));
        settle();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(state->fileCount(), 0);

        // Destroyed while a scan is still listing: its result goes nowhere, and a new screen
        // scanning the same folder meanwhile gets its own list.
        state->scanFolder(dir.path());
        state.reset();
        // Built without the held engine, so it scans with its own. Its count of 1 shows that the
        // destroyed screen's scan of the same folder doesn't get in the way.
        HomePageState next(host);
        QVERIFY(scanAndWait(next, dir.path()));
        QCOMPARE(next.fileCount(), 1);
    }
};

QTEST_GUILESS_MAIN(FolderSelectionTest)
#include "folder_selection_test.moc"
