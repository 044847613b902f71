// What the screen tells of a flatten: the question states what the run will do (from a dry run
// of the same plan), a dry run asks nothing, and the closing report hides nothing: files
// replaced into the trash, a stop, errors, a source folder gone (the list then shows where its
// files went), with the next steps offered beside "OK".

#include "controller_test_support.h"

#include <QSignalSpy>

using namespace qmtest;

// Drives HomePageState through whole flattens and checks the text it hands to ScriptedHost against
// what happened on disk. A test builds a small tree in a temporary folder, opens it, queues its
// answers on the host, starts the run and waits for its end. The host keeps the questions, alerts
// and choices it was shown, and the assertions read them back. Answers have to be queued before
// the run starts, because the dialogs take them as they open.
class RunReportTest : public QObject {
    Q_OBJECT

private:
    // Made anew before each test function and dropped after it, so undo logs of one test are not
    // seen by the next. The check that a declined run leaves no log depends on this.
    std::unique_ptr<UndoLogHome> m_home;

    /// The photo dump: one name in three dated folders, and one file already in place.
    static QString photoDump(const QTemporaryDir& dir)
    {
        const QString root = dir.path() + QStringLiteral("/dump");
        for (const char* name : {"2019-01-03/IMG_0001.JPG", "2019-02-11/IMG_0001.JPG", "2019-12-14/IMG_0001.JPG"}) {
            // The content is the relative path, so the three files that share a name still differ
            // in content.
            writeFile(root, QString::fromLatin1(name), name);
        }
        writeFile(root, QStringLiteral("IMG_0002.JPG"), "top");
        return root;
    }

    // Waits for a file count above zero as well as the end of the scan, since a scan that has not
    // begun yet also reads as "not scanning". A folder without files therefore makes this return
    // false.
    static bool open(HomePageState& state, const QString& folder)
    {
        state.handleDrop({folder});
        return waitUntil([&] { return !state.scanning() && state.fileCount() > 0; });
    }

private Q_SLOTS:
    void init() { m_home = std::make_unique<UndoLogHome>(); }
    void cleanup() { m_home.reset(); }

    void questionStatesWhatTheRunWillDoAndADryRunAsksNothing()
    {
        QTemporaryDir dir;
        const QString root = photoDump(dir);
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(open(state, root));
        // All three IMG_0001.JPG aim at one name in the root. The first takes it and the other two
        // each replace the one before, which gives "3 files moved" and "2 files replace".
        // IMG_0002.JPG already lies in the root and makes the fourth file of the headline.
        state.setConflictStrategy(ConflictStrategy::overwrite);
        const QStringList before = filesBelow(root);

        host.confirmAnswers.push_back(false);
        state.startFlatten();
        QTRY_COMPARE(host.confirms().size(), 1);
        QCOMPARE(host.confirms().first(),
                 QStringLiteral("4 file(s) will be moved into: the same folder\n\n"
                                "From: %1\nInto: %1\n\n"
                                "\u2022 3 files moved\n"
                                "\u2022 2 files replace a file of the same name; the replaced files go to the trash\n"
                                "\u2022 1 file already in place, left as they are\n"
                                "\u2022 3 emptied subfolders removed")
                     .arg(root));
        // The question is recorded while its dialog is still open. Waiting for the dialog to close
        // makes sure the "no" has been taken before the disk is compared.
        QTRY_COMPARE(host.openDialogs, 0);
        QCOMPARE(filesBelow(root), before);
        QVERIFY(m_home->logs().isEmpty());

        // A dry run changes nothing: no question, straight to its report.
        state.setDryRun(true);
        // No answer is queued for this run, and the count of questions stays at the one from
        // before. The report counts 3 files, not 4, because the file already in place is not part
        // of the simulated moves.
        QVERIFY(flattenAndWait(state));
        QCOMPARE(host.confirms().size(), 1);
        QVERIFY2(host.alerts().last().startsWith(QStringLiteral("Dry Run Simulation Complete\n\n3 file(s) simulated.")),
                 qPrintable(host.alerts().last()));
        QCOMPARE(filesBelow(root), before);
    }

    void reportHidesNothingAndOffersTheNextSteps()
    {
        QTemporaryDir dir;
        const QString root = photoDump(dir);
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(open(state, root));
        state.setConflictStrategy(ConflictStrategy::overwrite);
        host.confirmAnswers.push_back(true);
        // The answer is an index into the offered actions, so 0 is the first of the list compared
        // below. Reordering the buttons changes what this test presses.
        host.chooseAnswers.push_back(0); // "Open destination"

        QVERIFY(flattenAndWait(state));

        // These are the same counts the question gives for this tree (2 replaced, 1 in place, 3
        // folders), now told as done. The two texts should be changed together.
        QCOMPARE(host.alerts().last(),
                 QStringLiteral("Operation Finished\n\n3 file(s) processed.\n\n"
                                "2 files replaced a file of the same name; the replaced files are in the trash.\n"
                                "1 file already in place.\n"
                                "3 emptied subfolders removed."));
        QCOMPARE(host.choiceActions.back(), (QStringList{"Open destination", "Undo this run", "OK"}));
        // The folder is opened in answer to the closing dialog, which may come after the wait for
        // the run has ended, hence the retrying compare.
        QTRY_COMPARE(host.openedFolders, QStringList{root});
        QVERIFY(!state.lastRunIncomplete());
    }

    void stopAndErrorsAreNeverShownAsSuccess()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/src");
        for (const char* name : {"a/x1.txt", "a/x2.txt", "b/x3.txt"}) {
            writeFile(root, QString::fromLatin1(name));
        }
        auto engine = std::make_shared<HeldEngine>(2);
        ScriptedHost host;
        HomePageState state(host, engine);
        QVERIFY(open(state, root));
        host.confirmAnswers.push_back(true);
        // The spy exists before the run starts, so the end signal cannot slip by before anyone
        // listens.
        QSignalSpy finished(&state, &HomePageState::runFinished);
        state.startFlatten();
        // Cancelling only once the engine is held puts the stop in the middle of the run. Without
        // the hold, three tiny files could all be moved before the request arrives, and "1 of 3"
        // would depend on timing.
        QVERIFY(waitUntil([&] { return engine->holding(); }));
        state.requestCancel();
        QVERIFY(finished.wait(20000));
        QVERIFY2(host.alerts().last().startsWith(QStringLiteral("Stopped after 1 of 3 files\n\n1 file(s) processed.")),
                 qPrintable(host.alerts().last()));
        QVERIFY(state.lastRunIncomplete());

        // A file that cannot be placed: a file stands where its category folder would go.
        QTemporaryDir other;
        const QString blocked = other.path() + QStringLiteral("/src");
        // The .jpg needs a folder out/Images, which cannot be made while a file has that name. The
        // .txt belongs to another category and is not blocked, so exactly one error is expected.
        writeFile(other.path(), QStringLiteral("out/Images"), "a file, not a folder");
        writeFile(blocked, QStringLiteral("sub/a.jpg"));
        writeFile(blocked, QStringLiteral("sub/b.txt"));
        // The host is shared with the first half of the test and still holds its alerts and
        // choices. That is why the checks below look at the last entry rather than at the whole
        // list.
        HomePageState second(host);
        QVERIFY(open(second, blocked));
        QVERIFY(pickDest(second, host, other.path() + QStringLiteral("/out")));
        second.setOrganizeByCategory(true);
        host.confirmAnswers.push_back(true);
        host.chooseAnswers.push_back(0); // "Show errors"
        QVERIFY(flattenAndWait(second));
        QVERIFY2(host.alerts().last().startsWith(QStringLiteral("Finished with 1 error(s)\n\n")),
                 qPrintable(host.alerts().last()));
        QCOMPARE(host.choiceActions.back().first(), QStringLiteral("Show errors"));
        // Choosing "Show errors" switches the log to its problems-only view. This follows the
        // dialog's answer, so it is waited for.
        QTRY_VERIFY(second.logProblemsOnly());
        QVERIFY(second.lastRunIncomplete());
    }

    void sourceFolderGoneShowsWhereItsFilesWent()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/src");
        const QString out = dir.path() + QStringLiteral("/out");
        writeFile(root, QStringLiteral("a/one.txt"), "1");
        QDir().mkpath(out);
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(open(state, root));
        QVERIFY(pickDest(state, host, out));
        // Moving the only file leaves nothing of value in the source, and the option then sends
        // the folder itself to the trash.
        state.setDeleteSourceAfter(true);
        host.confirmAnswers.push_back(true);

        QVERIFY(flattenAndWait(state));

        QVERIFY(!QFileInfo::exists(root));
        QVERIFY2(host.alerts().last().endsWith(
                     QStringLiteral("The source folder is in the trash, and can be restored from there.")),
                 qPrintable(host.alerts().last()));
        // The destination takes over as the listed folder and the destination setting is cleared,
        // so the screen does not keep pointing at a path that no longer exists. The one file is
        // then listed from there.
        QCOMPARE(state.sourcePath(), std::optional<QString>(out));
        QVERIFY(!state.destPath());
        QTRY_COMPARE(visibleNames(state), QStringList{"one.txt"});
    }

    void foldersTheScanCouldNotReadAreListed()
    {
        // The engine's listing, with folders it could not read (a root test process reads any).
        class Unreadable : public FlattenEngine {
        public:
            explicit Unreadable(int count) : m_count(count) {}
            FolderListing scanFolder(const std::filesystem::path& folder) const override
            {
                FolderListing listing = FlattenEngine::scanFolder(folder);
                for (int i = 1; i <= m_count; ++i) {
                    listing.noteUnreadable({folder / ("closed" + std::to_string(i)), "Permission denied"});
                }
                return listing;
            }

        private:
            int m_count;
        };
        QTemporaryDir dir;
        writeFile(dir.path(), QStringLiteral("a.txt"));
        ScriptedHost host;
        HomePageState one(host, std::make_shared<Unreadable>(1));
        QVERIFY(open(one, dir.path()));
        QCOMPARE(
            one.unreadableFolders(),
            QStringList{QStringLiteral("Could not read folder \"%1/closed1\": Permission denied").arg(dir.path())});
        HomePageState many(host, std::make_shared<Unreadable>(5));
        QVERIFY(open(many, dir.path()));
        // At most three folders are named one by one. With 5 unreadable, that is 3 lines plus one
        // closing line for the remaining 2, so 4 in all.
        QCOMPARE(many.unreadableFolders().size(), 4);
        QCOMPARE(many.unreadableFolders().last(), QStringLiteral("\u2026and 2 more folder(s) that could not be read"));
    }

    void questionCountsFilesGoneOrChangedSinceTheList()
    {
        QTemporaryDir dir;
        for (const char* name : {"a/one.txt", "b/two.txt", "c/three.txt", "d/four.txt"}) {
            writeFile(dir.path(), QString::fromLatin1(name));
        }
        ScriptedHost host;
        HomePageState state(host);
        QVERIFY(open(state, dir.path()));
        // The list is already made at this point, so the changes below are known only to the check
        // made for the question. Removing b/two.txt gives the first "gone" file.
        QVERIFY(QFile::remove(dir.path() + QStringLiteral("/b/two.txt")));
        // Another size, and (same size) a folder where the file was: only the first is "changed".
        writeFile(dir.path(), QStringLiteral("c/three.txt"), "grown since the list was made");
        QVERIFY(QFile::remove(dir.path() + QStringLiteral("/d/four.txt")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("d/four.txt")));
        host.confirmAnswers.push_back(false);
        state.startFlatten();
        QTRY_COMPARE(host.confirms().size(), 1);
        const QString question = host.confirms().first();
        QCOMPARE(host.titles, QStringList{QStringLiteral("Confirm flatten")});
        // Of four listed files, b and d are gone, leaving a and c to move. The changed file c
        // still counts as moved and is also named in the "changed" line.
        QVERIFY2(question.contains(QStringLiteral("\u2022 2 files moved\n")), qPrintable(question));
        QVERIFY2(question.endsWith(QStringLiteral("\u2022 2 of the listed files are gone since the list was made\n"
                                                  "\u2022 1 of the listed files have changed since the list was made\n"
                                                  "  Refresh (F5) lists the folder as it is now.")),
                 qPrintable(question));
    }
};

// The tests need an event loop but no window system, so this main creates a core application only.
// The .moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(RunReportTest)
#include "run_report_test.moc"
