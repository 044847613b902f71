// The file list: the scan and its order, the start-up scan, overlapping scans, filters and ticks.

#include "controller_test_support.h"

#include <QSignalSpy>

using namespace qmtest;

class FileListTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UndoLogHome> m_home;

private Q_SLOTS:
    void init() { m_home = std::make_unique<UndoLogHome>(); }
    void cleanup() { m_home.reset(); }

    void defaultsBeforeAnything()
    {
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(!state.sourcePath());
        QVERIFY(!state.destPath());
        QVERIFY(state.mode() == FlattenMode::move);
        QVERIFY(state.conflictStrategy() == ConflictStrategy::autoRename);
        QVERIFY(!state.deleteSourceAfter() && !state.organizeByCategory() && !state.dryRun());
        QCOMPARE(state.fileCount(), 0);
        QVERIFY(!state.scanning() && !state.running() && !state.dragHovering() && !state.cancelRequested());
        QCOMPARE(state.filterQuery(), QString());
        QCOMPARE(state.categoryFilter(), QStringLiteral("All"));
        QCOMPARE(state.progressCurrent(), 0);
        QCOMPARE(state.progressTotal(), 0);
        QCOMPARE(state.statusText(), QStringLiteral("Ready"));
        QVERIFY(!state.lastUndoLogPath());
        QVERIFY(state.logs().empty());
        QVERIFY(!state.diffDest());
    }

    void scanListsFilesInKeyOrderWithTheirDetails()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        writeFile(root, "Zed.md", "12345");
        writeFile(root, "b.TXT");
        writeFile(root, "Photo.JPG", "1234567");
        writeFile(root, "archive.tar.gz");
        writeFile(root, ".jpg");
        writeFile(root, "README");
        writeFile(root, "photos/A.jpg");
        writeFile(root, "photos/z.jpg");
        writeFile(root, "photos/raw/x.png");
        writeFile(root, "Alpha/c.pdf");
        QDir(root).mkpath("empty/deeper");
        // Links are neither listed nor followed.
        QVERIFY(QFile::link(root + "/photos", root + "/linked-folder"));
        QVERIFY(QFile::link(root + "/README", root + "/linked-file"));

        ScriptedHost host;
        HomePageState state(host);
        QSignalSpy changes(&state, &HomePageState::changed);
        bool ended = false;
        state.scanFolder(root, [&] { ended = true; });
        // The scan empties the list and shows itself busy at once.
        QCOMPARE(changes.count(), 1);
        QVERIFY(state.scanning());
        QCOMPARE(state.fileCount(), 0);
        QVERIFY(waitUntil([&] { return ended; }));
        QCOMPARE(changes.count(), 2);
        QVERIFY(!state.scanning());

        // Files of the folder itself first (their key starts with "/"), then by lower-cased
        // folder + "/" + name; on "/" systems a subfolder's files mix with its subfolders by name.
        QCOMPARE(visibleNames(state), (QStringList{".jpg", "archive.tar.gz", "b.TXT", "Photo.JPG", "README", "Zed.md",
                                                   "Alpha/c.pdf", "photos/A.jpg", "photos/raw/x.png", "photos/z.jpg"}));
        QCOMPARE(state.fileCount(), 10);
        QCOMPARE(state.selectedCount(), 10);

        const FileItem top = state.fileAt(3);
        QCOMPARE(top.name, QStringLiteral("Photo.JPG"));
        QCOMPARE(top.relativeDir, QString());
        QCOMPARE(top.size, 7);
        QCOMPARE(top.category, QStringLiteral("Images"));
        QVERIFY(top.selected);
        QCOMPARE(text(top.file), root + "/Photo.JPG");

        const FileItem nested = state.fileAt(8);
        QCOMPARE(nested.relativeDir, QStringLiteral("photos/raw"));
        QCOMPARE(text(nested.file), root + "/photos/raw/x.png");

        QStringList categories;
        for (int i = 0; i < state.fileCount(); ++i)
            categories << state.fileAt(i).category;
        QCOMPARE(categories, (QStringList{"Others", "Archives", "Documents", "Images", "Others", "Documents", "Documents",
                                          "Images", "Images", "Images"}));
        QCOMPARE(state.fileAt(5).size, 5);
    }

    void scanOfEmptyOrMissingFolderGivesEmptyList_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty folder") << true;
        QTest::newRow("missing folder") << false;
    }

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
        writeFile(m_home->logDir(), "undo_1.json", R"({"mode":"move","root":"/","dest":"/","entries":[]})");

        ScriptedHost host;
        HomePageState state(host);
        state.initState(dir.path());
        // The first frame shows the folder with an empty, idle list.
        QCOMPARE(state.sourcePath(), std::optional<QString>(dir.path()));
        QVERIFY(!state.scanning());
        QCOMPARE(state.fileCount(), 0);
        QCOMPARE(host.pendingFrameActions, 1);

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
        QCOMPARE(host.pendingFrameActions, 0);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!state.lastUndoLogPath());
    }

    void onlyTheNewestOfOverlappingScansPublishes()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        for (int i = 0; i < 400; ++i)
            writeFile(first.path(), QStringLiteral("d%1/f%2.txt").arg(i % 20).arg(i));
        writeFile(second.path(), "only.txt");

        ScriptedHost host;
        HomePageState state(host);
        bool firstEnded = false;
        bool secondEnded = false;
        bool busyWhenFirstEnded = false;
        state.scanFolder(first.path(), [&] {
            firstEnded = true;
            busyWhenFirstEnded = state.scanning() || secondEnded;
        });
        state.scanFolder(second.path(), [&] { secondEnded = true; });
        QVERIFY(waitUntil([&] { return firstEnded && secondEnded; }));
        QVERIFY(busyWhenFirstEnded);
        QCOMPARE(visibleNames(state), QStringList{"only.txt"});
        QVERIFY(!state.scanning());
    }

    void scanOfClearedOrReplacedSourceNeverPublishes()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        writeFile(first.path(), "a/old.txt");
        writeFile(second.path(), "b/new.txt");

        ScriptedHost host;
        HomePageState state(host);

        bool ended = false;
        state.handleDrop({first.path()});
        state.scanFolder(first.path(), [&] { ended = true; });
        state.clearSource();
        QVERIFY(!state.scanning());
        QVERIFY(waitUntil([&] { return ended; }));
        QVERIFY(!state.sourcePath());
        QCOMPARE(state.fileCount(), 0);
        QVERIFY(!state.scanning());

        ended = false;
        state.scanFolder(first.path(), [&] { ended = true; });
        state.handleDrop({second.path()});
        QVERIFY(waitUntil([&] { return ended && !state.scanning(); }));
        QCOMPARE(visibleNames(state), QStringList{"b/new.txt"});
    }

    void filtersNarrowTheList_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        const QStringList all{"archive.zip", "notes with space.txt", "q3-report.pdf", "img/Photo.JPG", "misc/README",
                              "music/song.mp3", "Reports/summary.txt"};
        QTest::newRow("all, no query") << "All" << "" << all;
        QTest::newRow("Docs means Documents") << "Docs" << ""
                                              << QStringList{"notes with space.txt", "q3-report.pdf", "Reports/summary.txt"};
        QTest::newRow("images") << "Images" << "" << QStringList{"img/Photo.JPG"};
        QTest::newRow("category without files") << "Videos" << "" << QStringList{};
        QTest::newRow("query ignores case, name or folder") << "All" << "REPORT"
                                                            << QStringList{"q3-report.pdf", "Reports/summary.txt"};
        QTest::newRow("query of one space") << "All" << " " << QStringList{"notes with space.txt"};
        QTest::newRow("query and category") << "Audio" << "S" << QStringList{"music/song.mp3"};
        QTest::newRow("query matches folder only") << "All" << "misc" << QStringList{"misc/README"};
        QTest::newRow("query spanning folder and name does not match") << "All" << "img/photo" << QStringList{};
        QTest::newRow("no match") << "All" << "zzz" << QStringList{};
    }

    void filtersNarrowTheList()
    {
        QFETCH(QString, category);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);

        QTemporaryDir dir;
        for (const char* name : {"archive.zip", "notes with space.txt", "q3-report.pdf", "img/Photo.JPG", "misc/README",
                                 "music/song.mp3", "Reports/summary.txt"})
            writeFile(dir.path(), name);
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(scanAndWait(state, dir.path()));

        state.setCategoryFilter(category);
        state.setFilterQuery(query);
        QCOMPARE(visibleNames(state), expected);
        QCOMPARE(state.selectedCount(), static_cast<int>(expected.size()));
        QCOMPARE(state.fileCount(), 7);

        // Typed one character at a time, the answer is the same as typed at once.
        state.clearFilter();
        for (int i = 1; i <= query.size(); ++i)
            state.setFilterQuery(query.left(i));
        QCOMPARE(visibleNames(state), expected);
        // And widening the query again gives the whole category back.
        state.setFilterQuery(QString());
        state.setCategoryFilter("All");
        QCOMPARE(visibleNames(state).size(), 7);
    }

    void ticksSurviveFiltersAndOnlyVisibleFilesCount()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 40; ++i)
            writeFile(dir.path(), QStringLiteral("%1/file%2.txt").arg(i < 12 ? "match" : "other").arg(i, 2, 10, QLatin1Char('0')));
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(scanAndWait(state, dir.path()));
        QSignalSpy changes(&state, &HomePageState::changed);

        QCOMPARE(state.selectedCount(), 40);
        state.toggleFile(0);
        QCOMPARE(state.selectedCount(), 39);
        QVERIFY(!state.fileAt(0).selected);
        state.toggleFile(0);
        QCOMPARE(state.selectedCount(), 40);

        state.setFilterQuery("MATCH");
        QCOMPARE(state.visibleFiles().size(), std::size_t(12));
        QCOMPARE(state.selectedCount(), 12);

        // Ticking through the visible list changes the item in the whole list.
        state.toggleFile(11);
        const auto toggledIndex = static_cast<int>(state.visibleFiles()[11]);
        QVERIFY(!state.fileAt(toggledIndex).selected);
        QVERIFY(!state.visibleSelected(11));
        QCOMPARE(state.selectedCount(), 11);

        state.selectNoneVisible();
        QCOMPARE(state.selectedCount(), 0);
        state.clearFilter();
        QCOMPARE(state.filterQuery(), QString());
        QCOMPARE(state.visibleFiles().size(), std::size_t(40));
        QCOMPARE(state.selectedCount(), 28);

        state.setFilterQuery("match");
        state.selectAllVisible();
        QCOMPARE(state.selectedCount(), 12);
        state.clearFilter();
        QCOMPARE(state.selectedCount(), 40);

        // A position outside the visible list changes nothing and draws nothing.
        const auto before = changes.count();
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
        state.setCategoryFilter("Images");
        state.setFilterQuery("b");
        state.selectNoneVisible();
        state.addLog(LogEntry("kept", LogType::info));

        QVERIFY(scanAndWait(state, dir.path()));
        QCOMPARE(state.categoryFilter(), QStringLiteral("Images"));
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
        state.addLog(LogEntry("one", LogType::info));
        state.addLog(LogEntry("two", LogType::warning));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(state.logs().size(), std::size_t(2));
        QCOMPARE(state.logs().back().message(), std::string("two"));
        // Nothing scrolls before the frame; after it, one scroll to the end covers both lines.
        QVERIFY(host.scrolls.empty());
        QVERIFY(waitUntil([&] { return host.pendingFrameActions == 0; }));
        QCOMPARE(host.scrolls, std::vector<int>{150});

        state.clearLog();
        QVERIFY(state.logs().empty());
        QCOMPARE(changes.count(), 3);
    }
};

QTEST_GUILESS_MAIN(FileListTest)
#include "file_list_test.moc"
