// The file list: the scan and its order, the start-up scan, overlapping scans, filters and ticks.

#include "controller_test_support.h"

#include <QSignalSpy>

using namespace qmtest;

namespace {

/// A category pill's choice: a category, or nothing for "All".
using Pick = std::optional<Category>;

} // namespace

// Qt Test runs the private slots one by one, and a slot whose name ends in _data fills the rows
// for the slot it is named after. The tests build a HomePageState on a ScriptedHost, drive it
// through its public calls and judge it by its getters, its signals and what the host recorded.
// Scans end asynchronously, so results are waited for through the event loop before they are
// compared.
class FileListTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt around each test function and each data row. cleanup() runs after the test body has
    // returned, so this object outlives the HomePageState that the body keeps on its stack.
    std::unique_ptr<UndoLogHome> m_home;

private Q_SLOTS:
    void init() { m_home = std::make_unique<UndoLogHome>(); }
    void cleanup() { m_home.reset(); }

    void defaultsBeforeAnything()
    {
        ScriptedHost host;
        // The state takes the host, whose records the tests read back afterwards. The host is
        // declared first so that it is destroyed after the state.
        HomePageState state(host);
        QVERIFY(!state.sourcePath());
        QVERIFY(!state.destPath());
        QVERIFY(state.mode() == FlattenMode::move);
        QVERIFY(state.conflictStrategy() == ConflictStrategy::autoRename);
        QVERIFY(!state.deleteSourceAfter() && !state.organizeByCategory() && !state.dryRun());
        QCOMPARE(state.fileCount(), 0);
        QVERIFY(!state.scanning() && !state.running() && !state.dragHovering() && !state.cancelRequested());
        QCOMPARE(state.filterQuery(), QString());
        QVERIFY(!state.categoryFilter());
        QCOMPARE(state.progressCurrent(), 0);
        QCOMPARE(state.progressTotal(), 0);
        QCOMPARE(state.statusText(), QStringLiteral("Ready"));
        QVERIFY(!state.lastUndoLogPath());
        QVERIFY(state.logs().empty());
        QVERIFY(!state.diffDest());
    }

    // Checks order, sizes, categories and paths on one small tree. The later checks read the list
    // by index, so a file added here shifts the indexes 3, 5 and 8 used below.
    void scanListsFilesInKeyOrderWithTheirDetails()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        // The contents matter for their length: five bytes here and seven in Photo.JPG are the
        // sizes compared further down.
        writeFile(root, "Zed.md", "12345");
        writeFile(root, "b.TXT");
        writeFile(root, "Photo.JPG", "1234567");
        writeFile(root, "archive.tar.gz");
        // A name that is nothing but a dot and letters has no extension, so this file is expected
        // under Others and not under Images.
        writeFile(root, ".jpg");
        writeFile(root, "README");
        writeFile(root, "photos/A.jpg");
        writeFile(root, "photos/z.jpg");
        writeFile(root, "photos/raw/x.png");
        writeFile(root, "Alpha/c.pdf");
        // Folders without files must leave no trace in the list.
        QDir(root).mkpath("empty/deeper");
        // Links are neither listed nor followed.
        QVERIFY(QFile::link(root + "/photos", root + "/linked-folder"));
        QVERIFY(QFile::link(root + "/README", root + "/linked-file"));

        ScriptedHost host;
        HomePageState state(host);
        // A spy counts from its construction on, so both are set up before the scan starts.
        // Otherwise the change sent by scanFolder() itself would be missed.
        QSignalSpy changes(&state, &HomePageState::changed);
        QSignalSpy finished(&state, &HomePageState::scanFinished);
        state.scanFolder(root);
        // The scan empties the list and shows itself busy at once.
        QCOMPARE(changes.count(), 1);
        QVERIFY(state.scanning());
        QCOMPARE(state.fileCount(), 0);
        // wait() runs the event loop until a further emission arrives or ten seconds pass, which
        // is what lets the scan's result be delivered.
        QVERIFY(finished.wait(10000));
        // One change for the emptied, busy list and one for the finished list. The result must not
        // arrive in several steps.
        QCOMPARE(changes.count(), 2);
        QVERIFY(!state.scanning());

        // Files of the folder itself first (their key starts with "/"), then by lower-cased
        // folder + "/" + name; on "/" systems a subfolder's files mix with its subfolders by name.
        QCOMPARE(visibleNames(state), (QStringList{".jpg", "archive.tar.gz", "b.TXT", "Photo.JPG", "README", "Zed.md",
                                                   "Alpha/c.pdf", "photos/A.jpg", "photos/raw/x.png", "photos/z.jpg"}));
        // Ten regular files were written. Following linked-folder would add its three pictures and
        // listing linked-file one more, which would make fourteen.
        QCOMPARE(state.fileCount(), 10);
        QCOMPARE(state.selectedCount(), 10);

        // fileAt() takes an index into the whole list. Photo.JPG is at 3 because the keys compare
        // in lower case: "photo.jpg" comes after "b.txt" and before "readme".
        const FileItem top = state.fileAt(3);
        QCOMPARE(top.name, QStringLiteral("Photo.JPG"));
        // A file directly in the scanned folder has an empty relative folder, not "." or "/".
        QCOMPARE(top.relativeDir, QString());
        QCOMPARE(top.size, 7);
        QCOMPARE(top.category, QStringLiteral("Images"));
        QVERIFY(top.selected);
        QCOMPARE(text(top.file), root + "/Photo.JPG");

        const FileItem nested = state.fileAt(8);
        QCOMPARE(nested.relativeDir, QStringLiteral("photos/raw"));
        QCOMPARE(text(nested.file), root + "/photos/raw/x.png");

        QStringList categories;
        for (int i = 0; i < state.fileCount(); ++i) {
            categories << state.fileAt(i).category;
        }
        // Same order as the names above. "b.TXT" and "Photo.JPG" show that the case of an
        // extension does not matter, and README that a name without one falls under Others.
        QCOMPARE(categories, (QStringList{"Others", "Archives", "Documents", "Images", "Others", "Documents",
                                          "Documents", "Images", "Images", "Images"}));
        QCOMPARE(state.fileAt(5).size, 5);
    }

    void scanOfEmptyOrMissingFolderGivesEmptyList_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty folder") << true;
        QTest::newRow("missing folder") << false;
    }

    // A missing folder is treated like one without files: the scan still finishes, the list is
    // empty, and neither the host nor the log receives a message. The empty case does contain
    // subfolders, so the scan has something to walk through.
    void scanOfEmptyOrMissingFolderGivesEmptyList()
    {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("sub/deeper");
        const QString folder = exists ? dir.path() : dir.path() + "/gone";
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(scanAndWait(state, folder));
        QCOMPARE(state.fileCount(), 0);
        QVERIFY(state.visibleFiles().empty());
        QVERIFY(!state.scanning());
        QVERIFY(host.shown.empty());
        QVERIFY(state.logs().empty());
    }

    void startUpScansSourceAfterFirstFrameAndFindsOldUndoLog()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "sub/a.txt");
        // A log with no entries is enough here, since the test looks at which path is found and
        // undoes nothing.
        writeFile(m_home->logDir(), "undo_1.json", R"({"mode":"move","root":"/","dest":"/","entries":[]})");

        ScriptedHost host;
        HomePageState state(host);
        state.initState(dir.path());
        // The first frame shows the folder with an empty, idle list.
        QCOMPARE(state.sourcePath(), std::optional<QString>(dir.path()));
        QVERIFY(!state.scanning());
        QCOMPARE(state.fileCount(), 0);
        // The scan is not started by initState() but left as an action for after the frame. That
        // is why the state above is still idle although the source is already set.
        QCOMPARE(host.pendingFrameActions, 1);

        // The file list and the undo log path are waited for separately, so the test does not
        // depend on which of them arrives first.
        QVERIFY(waitUntil([&] { return state.fileCount() == 1 && !state.scanning(); }));
        QVERIFY(waitUntil([&] { return state.lastUndoLogPath().has_value(); }));
        QCOMPARE(text(*state.lastUndoLogPath()), m_home->logDir() + "/undo_1.json");
    }

    void startUpWithoutSourceOrUndoLog()
    {
        ScriptedHost host;
        HomePageState state(host);
        QSignalSpy changes(&state, &HomePageState::changed);
        state.initState(std::nullopt);
        QVERIFY(!state.sourcePath());
        // With no folder to scan, nothing is queued for after the frame, and the start-up draws
        // once.
        QCOMPARE(host.pendingFrameActions, 0);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!state.lastUndoLogPath());
    }

    void onlyTheNewestOfOverlappingScansPublishes_data()
    {
        QTest::addColumn<bool>("olderEndsFirst");
        QTest::newRow("older scan ends first") << true;
        QTest::newRow("older scan ends last") << false;
    }

    // Starts two scans back to back and lets them end in either order. Whichever ends first, the
    // list of the second must be the one that shows, and scanFinished must come once.
    void onlyTheNewestOfOverlappingScansPublishes()
    {
        QFETCH(bool, olderEndsFirst);
        QTemporaryDir first;
        QTemporaryDir second;
        for (int i = 0; i < 400; ++i) {
            // Spreads 400 files over the folders d0 to d19, so a list published by the older scan
            // could not be mistaken for the single only.txt.
            writeFile(first.path(), QStringLiteral("d%1/f%2.txt").arg(i % 20).arg(i));
        }
        writeFile(second.path(), "only.txt");

        auto engine = std::make_shared<HeldScanEngine>();
        // The held folder is the one whose scan is to end last; the other scan runs through
        // freely.
        engine->hold(olderEndsFirst ? second.path() : first.path());
        ScriptedHost host;
        HomePageState state(host, engine);
        QSignalSpy finished(&state, &HomePageState::scanFinished);
        QSignalSpy recomputed(&state, &HomePageState::visibleFilesChanged);
        state.scanFolder(first.path());
        state.scanFolder(second.path());
        QCOMPARE(recomputed.count(), 2); // each scan empties the list

        if (olderEndsFirst) {
            // The older scan's list never shows, and the screen stays busy for the newer one.
            QVERIFY(waitUntil([&] { return engine->scansEnded() == 1; }));
            // The engine having ended a scan does not mean that its result has reached the state.
            // Pending events get their turn first, so that a wrongly published list would show up
            // in the checks below.
            settle();
            QVERIFY(state.scanning());
            QCOMPARE(finished.count(), 0);
            QCOMPARE(recomputed.count(), 2);
            engine->release();
            QVERIFY(finished.wait(10000));
        } else {
            QVERIFY(finished.wait(10000));
            engine->release();
            // Here the newer list is already on screen. The older scan is let go afterwards and
            // must end without replacing it.
            QVERIFY(waitUntil([&] { return engine->scansEnded() == 2; }));
            settle();
        }
        QCOMPARE(finished.count(), 1);
        // Two recomputations from emptying the list and one from the published result. A fourth
        // would mean that the outdated scan had touched the list.
        QCOMPARE(recomputed.count(), 3);
        QCOMPARE(visibleNames(state), QStringList{"only.txt"});
        QVERIFY(!state.scanning());
    }

    // Covers two ways for a scan to become outdated besides a newer scanFolder(): the source is
    // cleared, or another folder is dropped in its place.
    void scanOfClearedOrReplacedSourceNeverPublishes()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        writeFile(first.path(), "a/old.txt");
        writeFile(second.path(), "b/new.txt");

        auto engine = std::make_shared<HeldScanEngine>();
        ScriptedHost host;
        HomePageState state(host, engine);
        QSignalSpy finished(&state, &HomePageState::scanFinished);

        engine->hold(first.path());
        // A drop starts a scan of its own, so together with the next line two scans of the same
        // folder are held.
        state.handleDrop({first.path()});
        state.scanFolder(first.path());
        state.clearSource();
        // Clearing ends the busy state at once, although both scans are still held in the engine.
        QVERIFY(!state.scanning());
        engine->release();
        QVERIFY(waitUntil([&] { return engine->scansEnded() == 2; }));
        settle();
        QCOMPARE(finished.count(), 0);
        QVERIFY(!state.sourcePath());
        QCOMPARE(state.fileCount(), 0);
        QVERIFY(!state.scanning());

        engine->hold(first.path());
        state.scanFolder(first.path());
        state.handleDrop({second.path()});
        QVERIFY(finished.wait(10000));
        engine->release();
        // The count runs on over the whole test: two scans from the first half, then the held one
        // and the one started by the drop make four.
        QVERIFY(waitUntil([&] { return engine->scansEnded() == 4; }));
        settle();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(visibleNames(state), QStringList{"b/new.txt"});
    }

    // Scans that were superseded but never return must not use up what a new scan or a run needs
    // to proceed. Both a fresh scan and a whole run with its rescan are carried through while
    // three old scans are stuck.
    void abandonedScansThatHangHoldUpNeitherAScanNorARun()
    {
        QTemporaryDir dir;
        // The two folders lie side by side, so scanning or flattening the source does not meet the
        // hanging one.
        const QString hanging = dir.path() + "/hanging";
        const QString source = dir.path() + "/src";
        writeFile(hanging, "a.txt");
        writeFile(source, "sub/b.txt");
        auto engine = std::make_shared<HeldScanEngine>();
        engine->hold(hanging);
        ScriptedHost host;
        HomePageState state(host, engine);

        // More hanging scans than a pool with a thread per core has threads here.
        for (int i = 0; i < 3; ++i) {
            state.scanFolder(hanging);
        }
        QSignalSpy finished(&state, &HomePageState::scanFinished);
        state.handleDrop({source});
        QVERIFY(finished.wait(10000));
        QCOMPARE(visibleNames(state), QStringList{"sub/b.txt"});
        // The answer has to be queued before the run starts, because the run asks the host for
        // confirmation.
        host.confirmAnswers.push_back(true);
        QVERIFY(flattenAndWait(state));
        // The default mode is move, so sub/b.txt now lies at the top of the source and nowhere
        // else.
        QCOMPARE(filesBelow(source), QStringList{"b.txt"});
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QCOMPARE(visibleNames(state), QStringList{"b.txt"});
        // The source's scan and its rescan after the run; the others still hang.
        QCOMPARE(engine->scansEnded(), 2);
        // Lets the three stuck scans end, so that none is left waiting when the test is over.
        engine->release();
    }

    // The expected lists are in scan order: files of the folder itself first, then those in
    // subfolders.
    void filtersNarrowTheList_data()
    {
        QTest::addColumn<Pick>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        const QStringList all{"archive.zip", "notes with space.txt", "q3-report.pdf",      "img/Photo.JPG",
                              "misc/README", "music/song.mp3",       "Reports/summary.txt"};
        QTest::newRow("all, no query") << Pick() << "" << all;
        QTest::newRow("documents") << Pick(Category::documents) << ""
                                   << QStringList{"notes with space.txt", "q3-report.pdf", "Reports/summary.txt"};
        QTest::newRow("images") << Pick(Category::images) << "" << QStringList{"img/Photo.JPG"};
        QTest::newRow("category without files") << Pick(Category::videos) << "" << QStringList{};
        // The first hit matches by its name, the second by its folder "Reports".
        QTest::newRow("query ignores case, name or folder")
            << Pick() << "REPORT" << QStringList{"q3-report.pdf", "Reports/summary.txt"};
        // A single space counts as a query and is not trimmed away; otherwise all seven files
        // would be expected.
        QTest::newRow("query of one space") << Pick() << " " << QStringList{"notes with space.txt"};
        // The letter also occurs in "notes with space.txt", "misc/README" and
        // "Reports/summary.txt". The category removes those, so both conditions must hold
        // together.
        QTest::newRow("query and category") << Pick(Category::audio) << "S" << QStringList{"music/song.mp3"};
        QTest::newRow("query matches folder only") << Pick() << "misc" << QStringList{"misc/README"};
        // Name and folder are searched separately. "img" and "Photo.JPG" do not contain
        // "img/photo" on their own, although the displayed path does.
        QTest::newRow("query spanning folder and name does not match") << Pick() << "img/photo" << QStringList{};
        QTest::newRow("no match") << Pick() << "zzz" << QStringList{};
    }

    void filtersNarrowTheList()
    {
        QFETCH(Pick, category);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);

        QTemporaryDir dir;
        for (const char* name : {"archive.zip", "notes with space.txt", "q3-report.pdf", "img/Photo.JPG", "misc/README",
                                 "music/song.mp3", "Reports/summary.txt"}) {
            writeFile(dir.path(), name);
        }
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(scanAndWait(state, dir.path()));

        state.setCategoryFilter(category);
        state.setFilterQuery(query);
        QCOMPARE(visibleNames(state), expected);
        // A scan leaves its files ticked, so the number selected equals the number visible, while
        // fileCount() below still counts the whole list.
        QCOMPARE(state.selectedCount(), static_cast<int>(expected.size()));
        QCOMPARE(state.fileCount(), 7);

        // Typed one character at a time, the answer is the same as typed at once.
        state.clearFilter();
        // The category is not set again after clearFilter(), and the comparison below still
        // expects it to apply: clearing drops the query alone. For rows with an empty query the
        // loop does not run.
        for (int i = 1; i <= query.size(); ++i) {
            state.setFilterQuery(query.left(i));
        }
        QCOMPARE(visibleNames(state), expected);
        // And widening the query again gives the whole category back.
        state.setFilterQuery(QString());
        state.setCategoryFilter(std::nullopt);
        QCOMPARE(visibleNames(state).size(), 7);
    }

    void ticksSurviveFiltersAndOnlyVisibleFilesCount()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 40; ++i) {
            // Files 0 to 11 go to "match" and 12 to 39 to "other". Numbers are padded to two
            // digits so that name order is also number order.
            writeFile(dir.path(),
                      QStringLiteral("%1/file%2.txt").arg(i < 12 ? "match" : "other").arg(i, 2, 10, QLatin1Char('0')));
        }
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(scanAndWait(state, dir.path()));
        // Set up after the scan, so the counts below start at zero and cover just the operations
        // of this test.
        QSignalSpy changes(&state, &HomePageState::changed);
        QSignalSpy recomputed(&state, &HomePageState::visibleFilesChanged);

        QCOMPARE(state.selectedCount(), 40);
        state.toggleFile(0);
        QCOMPARE(state.selectedCount(), 39);
        QVERIFY(!state.fileAt(0).selected);
        state.toggleFile(0);
        QCOMPARE(state.selectedCount(), 40);
        // A tick leaves the visible set as it is.
        QCOMPARE(recomputed.count(), 0);

        state.setFilterQuery("MATCH");
        QCOMPARE(recomputed.count(), 1);
        QCOMPARE(state.visibleFiles().size(), std::size_t(12));
        QCOMPARE(state.selectedCount(), 12);

        // Ticking through the visible list changes the item in the whole list.
        state.toggleFile(11);
        // visibleFiles() holds indexes into the whole list, while toggleFile() and
        // visibleSelected() take positions in the visible one. The position is translated before
        // fileAt() reads the item.
        const auto toggledIndex = static_cast<int>(state.visibleFiles()[11]);
        QVERIFY(!state.fileAt(toggledIndex).selected);
        QVERIFY(!state.visibleSelected(11));
        QCOMPARE(state.selectedCount(), 11);

        state.selectNoneVisible();
        QCOMPARE(state.selectedCount(), 0);
        state.clearFilter();
        QCOMPARE(state.filterQuery(), QString());
        QCOMPARE(state.visibleFiles().size(), std::size_t(40));
        // The twelve matching files were unticked and the 28 hidden ones kept their ticks, so 40 -
        // 12 = 28.
        QCOMPARE(state.selectedCount(), 28);

        state.setFilterQuery("match");
        state.selectAllVisible();
        QCOMPARE(state.selectedCount(), 12);
        state.clearFilter();
        QCOMPARE(state.selectedCount(), 40);

        // A position outside the visible list changes nothing and draws nothing.
        const auto before = changes.count();
        // With 40 files the last position is 39, so this is the first one past the end; -1 covers
        // the other side.
        state.toggleFile(40);
        state.toggleFile(-1);
        QCOMPARE(changes.count(), before);
        QCOMPARE(state.selectedCount(), 40);

        // Every operation ended in exactly one change notification.
        QCOMPARE(changes.count(), 9);
    }

    void aNewScanKeepsFiltersAndLogButResetsTicks()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "a.txt");
        writeFile(dir.path(), "b.jpg");
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(scanAndWait(state, dir.path()));
        state.setCategoryFilter(Category::images);
        state.setFilterQuery("b");
        // Unticks b.jpg, so that the count of 1 after the second scan can come only from the tick
        // being set anew. The still ticked a.txt is hidden by the filter and does not count.
        state.selectNoneVisible();
        state.addLog(LogEntry("kept", LogType::info));

        QVERIFY(scanAndWait(state, dir.path()));
        QCOMPARE(state.categoryFilter(), Pick(Category::images));
        QCOMPARE(state.filterQuery(), QStringLiteral("b"));
        QCOMPARE(visibleNames(state), QStringList{"b.jpg"});
        QCOMPARE(state.selectedCount(), 1);
        QCOMPARE(state.logs().size(), std::size_t(1));
    }

    void addLogScrollsAfterNextFrameAndClearLogEmpties()
    {
        ScriptedHost host;
        HomePageState state(host);
        QSignalSpy changes(&state, &HomePageState::changed);
        QSignalSpy appended(&state, &HomePageState::logLinesAppended);
        QSignalSpy cleared(&state, &HomePageState::logCleared);
        state.addLog(LogEntry("one", LogType::info));
        state.addLog(LogEntry("two", LogType::warning));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(appended.count(), 2);
        // The arguments are the index of the first new line and the number of lines added, so the
        // second entry reports 1, 1.
        QCOMPARE(appended.at(0), (QVariantList{0, 1}));
        QCOMPARE(appended.at(1), (QVariantList{1, 1}));
        QCOMPARE(state.logs().size(), std::size_t(2));
        QCOMPARE(state.logs().back().message(), std::string("two"));
        // Nothing scrolls before the frame; after it, one scroll to the end covers both lines.
        QVERIFY(host.scrolls.empty());
        QVERIFY(waitUntil([&] { return host.pendingFrameActions == 0; }));
        QCOMPARE(host.scrolls, std::vector<int>{150});

        state.clearLog();
        QVERIFY(state.logs().empty());
        // Two changes came from the added lines; clearing adds a third, along with its own signal.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(cleared.count(), 1);
    }
};

// Runs the slots under a QCoreApplication, which gives the waits an event loop without needing a
// display. The moc output is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(FileListTest)
#include "file_list_test.moc"
