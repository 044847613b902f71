// "Undo Last" as a user plays it: a flatten-then-undo round trip back through older logs, the
// missing log, a declined confirmation, entries that fail, and a log that cannot be read.

#include "controller_test_support.h"

#include <QSignalSpy>

#include <climits>

using namespace qmtest;

// Plays "Undo Last" against real files: flattens or hand-written logs supply something to undo,
// HomePageState runs it, and ScriptedHost answers the question and records the messages. The tests
// then compare the status text, the log lines, the remembered log path and the tree on disk. That
// path is the shared thread: a flatten sets it, a full undo moves it back to the next older log,
// and a failed or stopped undo leaves it in place. Answers are queued before an undo starts, and
// runs that must be caught midway use HeldEngine.
class UndoActionTest : public QObject {
    Q_OBJECT

private:
    // Gives each test function its own log folder. Logs written by hand go into the same folder,
    // which is how the screen comes to find them.
    std::unique_ptr<UndoLogHome> m_home;

    /// Moves every file of the source into it, confirmed, and waits for the end.
    static bool flattenInPlace(HomePageState& state, ScriptedHost& host)
    {
        host.confirmAnswers.push_back(true);
        return flattenAndWait(state) && waitUntil([&] { return !state.scanning(); });
    }

    /// Contents of every file below `root`, as "path=content" lines.
    static QStringList snapshot(const QString& root)
    {
        QStringList out;
        for (const QString& relative : filesBelow(root)) {
            QFile file(root + "/" + relative);
            if (!file.open(QIODevice::ReadOnly)) {
                return {};
            }
            out << relative + "=" + QString::fromUtf8(file.readAll());
        }
        return out;
    }

    /// Writes an undo log by hand and returns its path.
    QString writeLog(const QString& name, const QByteArray& json) const
    {
        writeFile(m_home->logDir(), name, json);
        return m_home->logDir() + "/" + name;
    }

private Q_SLOTS:
    void init() { m_home = std::make_unique<UndoLogHome>(); }
    void cleanup() { m_home.reset(); }

    void undoWalksBackThroughTheRuns()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        writeFile(root, "top.txt", "T");
        writeFile(root, "sub/a.txt", "A");
        writeFile(root, "sub/deeper/b.jpg", "B");
        writeFile(root, "other/c.pdf", "C");
        // Taken before anything moves, as the measure for the tree after the last undo.
        const QStringList original = snapshot(root);
        // With this value both flattens below run through without a pause, while the undo is held
        // after its opening report until release() is called.
        auto engine = std::make_shared<HeldEngine>(INT_MAX);
        ScriptedHost host;
        HomePageState state(host, engine);
        state.initState(root);
        QVERIFY(waitUntil([&] { return state.fileCount() == 4; }));

        QVERIFY(flattenInPlace(state, host));
        const auto firstLog = state.lastUndoLogPath();
        QVERIFY(firstLog);
        // Added between the runs so that the second flatten has just one file to move. The files
        // from the first run already lie in the root, so the second log holds one entry and its
        // undo restores one file.
        writeFile(root, "later/d.txt", "D");
        QVERIFY(scanAndWait(state, root));
        QVERIFY(flattenInPlace(state, host));
        const auto secondLog = state.lastUndoLogPath();
        QVERIFY(secondLog && secondLog != firstLog);
        QCOMPARE(filesBelow(root), (QStringList{"a.txt", "b.jpg", "c.pdf", "d.txt", "top.txt"}));

        // First undo: held after its opening report to look at the running state.
        host.confirmAnswers.push_back(true);
        QSignalSpy finished(&state, &HomePageState::runFinished);
        state.startUndo();
        // The held engine alone is not enough: the progress total must also have reached the
        // screen, or the checks of the running state could come too early.
        QVERIFY(waitUntil([&] { return engine->holding() && state.progressTotal() == 1; }));
        // The question names the run: when, where, how many files.
        const QString question = host.confirms().last();
        // The time of the run differs on each execution, so only the text before and after it is
        // compared.
        QVERIFY2(
            question.startsWith("The run of ") &&
                question.endsWith(" on " + root + " (1 file moved).\n\nRestore all files to their original locations?"),
            qPrintable(question));
        QVERIFY(state.runKind() == RunKind::undo);
        QVERIFY(state.running());
        QVERIFY(state.cancelAvailable());
        QCOMPARE(state.statusText(), QStringLiteral("Restoring\u2026"));
        // The lines of the flatten are cleared when the undo starts. The later check that the
        // first line is "Restored: d.txt" relies on that.
        QVERIFY(state.logs().empty());
        // Once released, the engine does not hold the second undo either, which is why that one
        // can simply be awaited.
        engine->release();
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.first().first().value<RunKind>() == RunKind::undo);

        QVERIFY(!state.running());
        QCOMPARE(state.statusText(), QStringLiteral("1 file(s) restored, 0 error(s)"));
        QCOMPARE(host.alerts().last(), QStringLiteral("Undo complete \u2014 1 file(s) restored."));
        QCOMPARE(QString::fromUtf8(state.logs().front().message()), QStringLiteral("Restored: d.txt"));
        // A fully undone log is deleted and the next older one becomes the target. Both halves
        // matter: a log left behind would be offered again, with its files no longer where it
        // says.
        QCOMPARE(state.lastUndoLogPath(), firstLog);
        QVERIFY(!QFileInfo::exists(text(*secondLog)));
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QCOMPARE(visibleNames(state), (QStringList{"a.txt", "b.jpg", "c.pdf", "top.txt", "later/d.txt"}));

        // Second undo: the first run; afterwards the tree is as it was and nothing is left to undo.
        host.confirmAnswers.push_back(true);
        QVERIFY(undoAndWait(state));
        // The first run listed four files but moved three, as top.txt was already in the root.
        // Only moved files are restored.
        QCOMPARE(state.statusText(), QStringLiteral("3 file(s) restored, 0 error(s)"));
        QCOMPARE(host.alerts().last(), QStringLiteral("Undo complete \u2014 3 file(s) restored."));
        QVERIFY(!state.lastUndoLogPath());
        QVERIFY(m_home->logs().isEmpty());
        // The undo brings back the starting tree plus later/d.txt, which was added in between. The
        // entry is appended to a copy and sorted in, to match the order of the snapshot.
        QStringList expected = QStringList(original) << "later/d.txt=D";
        expected.sort();
        QCOMPARE(snapshot(root), expected);
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QCOMPARE(visibleNames(state),
                 (QStringList{"top.txt", "later/d.txt", "other/c.pdf", "sub/a.txt", "sub/deeper/b.jpg"}));

        // Third press: nothing left.
        const int confirmsBefore = static_cast<int>(host.confirms().size());
        state.startUndo();
        QTRY_COMPARE(host.alerts().last(), QStringLiteral("No undo log available."));
        QCOMPARE(host.confirms().size(), confirmsBefore);
    }

    // Both rows must end in the same message. In the first there is no remembered log at all, in
    // the second the path is remembered but its file has been removed.
    void missingLogIsReportedAndTargetKept_data()
    {
        QTest::addColumn<bool>("hadRun");
        QTest::newRow("no log ever written") << false;
        QTest::newRow("log deleted outside after the run") << true;
    }

    void missingLogIsReportedAndTargetKept()
    {
        QFETCH(bool, hadRun);
        QTemporaryDir dir;
        writeFile(dir.path(), "sub/a.txt");
        ScriptedHost host;
        HomePageState state(host);
        state.handleDrop({dir.path()});
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        if (hadRun) {
            QVERIFY(flattenInPlace(state, host));
            QVERIFY(QFile::remove(text(*state.lastUndoLogPath())));
        }
        // Recorded after the optional flatten, so the comparison below covers both rows: an empty
        // target stays empty and a stale one stays as it was.
        const auto target = state.lastUndoLogPath();
        const QString status = state.statusText();
        const std::size_t lines = state.logs().size();
        // Drops the flatten's own question and report. The checks below compare the whole list of
        // alerts and expect no question, which would fail with the older entries still there.
        host.shown.clear();

        state.startUndo();
        QTRY_COMPARE(host.alerts(), QStringList{"No undo log available."});
        QVERIFY(host.confirms().isEmpty());
        QCOMPARE(state.lastUndoLogPath(), target);
        QCOMPARE(state.statusText(), status);
        QCOMPARE(state.logs().size(), lines);
    }

    void declinedUndoChangesNothing()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "sub/a.txt");
        ScriptedHost host;
        HomePageState state(host);
        state.handleDrop({dir.path()});
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QVERIFY(flattenInPlace(state, host));
        const auto logsBefore = state.logs();
        const QString status = state.statusText();
        host.confirmAnswers.push_back(false);

        // Both spies are made after the flatten, so they count only what the declined undo causes.
        QSignalSpy changes(&state, &HomePageState::changed);
        QSignalSpy started(&state, &HomePageState::runStarted);
        state.startUndo();
        QTRY_VERIFY(host.confirms().last().endsWith(QStringLiteral("Restore all files to their original locations?")));
        // The "no" must have been taken before the counts are read. Checked earlier, zero signals
        // would prove nothing, since the answer could still set off a run.
        QTRY_COMPARE(host.openDialogs, 0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(started.count(), 0);
        QCOMPARE(state.logs(), logsBefore);
        QCOMPARE(state.statusText(), status);
        QVERIFY(QFileInfo::exists(text(*state.lastUndoLogPath())));
        QCOMPARE(filesBelow(dir.path()), QStringList{"a.txt"});
    }

    void failedEntriesShowInStatusButNotInTheClosingMessage()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        writeFile(root, "a.txt", "A");
        writeFile(root, "b.txt", "B");
        writeFile(root, "c.txt", "C");
        writeFile(root, "blocker", "a file where a folder should be");
        // Three moves to take back, in order. The second wants b.txt below blocker/x, but blocker
        // is a file, so that folder cannot be made and the entry fails. The third entry shows that
        // the undo goes on after a failure. A single arg() fills in each %1.
        const QByteArray json = QStringLiteral(R"({"mode":"move","root":"%1","dest":"%1","entries":[)"
                                               R"({"src":"%1/one/a.txt","dest":"%1/a.txt","mode":"move"},)"
                                               R"({"src":"%1/blocker/x/b.txt","dest":"%1/b.txt","mode":"move"},)"
                                               R"({"src":"%1/two/c.txt","dest":"%1/c.txt","mode":"move"}]})")
                                    .arg(root)
                                    .toUtf8();
        writeLog("undo_5.json", json);
        ScriptedHost host;
        HomePageState state(host);
        state.initState(root);
        // The log was written before the screen started, so it is picked up at start. The count of
        // 4 includes the blocker file.
        QVERIFY(waitUntil([&] { return state.lastUndoLogPath() && state.fileCount() == 4; }));
        host.confirmAnswers.push_back(true);

        QVERIFY(undoAndWait(state));
        QCOMPARE(state.statusText(), QStringLiteral("2 file(s) restored, 1 error(s)"));
        QCOMPARE(host.alerts(), QStringList{"Undo complete \u2014 2 file(s) restored."});
        int errorLines = 0;
        for (const auto& entry : state.logs()) {
            errorLines += entry.type() == LogType::error ? 1 : 0;
        }
        QCOMPARE(errorLines, 1);
        // a.txt and c.txt are back in folders made for them, while b.txt stays in the root where
        // the flatten would have left it. Nothing is lost by the failed entry.
        QCOMPARE(filesBelow(root), (QStringList{"b.txt", "blocker", "one/a.txt", "two/c.txt"}));
        // The failed entry stays in its log, which "Undo Last" offers again.
        QVERIFY(state.lastUndoLogPath());
        QCOMPARE(QString::fromStdString(state.lastUndoLogPath()->filename().string()), QStringLiteral("undo_5.json"));
        QVERIFY(state.canUndo());
    }

    void unreadableLogFailsAsAWhole()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), "sub/a.txt");
        ScriptedHost host;
        HomePageState state(host);
        state.handleDrop({dir.path()});
        QVERIFY(waitUntil([&] { return state.fileCount() == 1; }));
        // Written after the screen started: not remembered, found when "Undo Last" is pressed.
        const QString log = writeLog("undo_9.json", "{ not json");
        QVERIFY(!state.lastUndoLogPath());
        host.confirmAnswers.push_back(true);

        // True here means that the undo came to its end, not that it worked. The failure shows in
        // the status and the log below.
        QVERIFY(undoAndWait(state));
        QVERIFY(!state.running());
        QVERIFY2(state.statusText().startsWith("Undo failed: The undo log"), qPrintable(state.statusText()));
        QCOMPARE(state.logs().size(), std::size_t(1));
        QVERIFY(state.logs().front().type() == LogType::error);
        // The same reason is expected in the alert, so it is read from the log line instead of
        // being written out twice.
        const QString reason = QString::fromUtf8(state.logs().front().message());
        QVERIFY(reason.contains("is not valid JSON"));
        QCOMPARE(host.alerts(), QStringList{"Undo Failed\n\n" + reason});
        // A log that cannot be read is kept, and no file is moved on its account.
        QVERIFY(QFileInfo::exists(log));
        QCOMPARE(filesBelow(dir.path()), (QStringList{"sub/a.txt"}));
    }

    void undoStoppedKeepsWhatItDidNotReachForLater()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        for (const char* name : {"a/one.txt", "b/two.txt", "c/three.txt"}) {
            writeFile(root, name, name);
        }
        auto engine = std::make_shared<HeldEngine>(INT_MAX);
        ScriptedHost host;
        HomePageState state(host, engine);
        state.initState(root);
        QVERIFY(waitUntil([&] { return state.fileCount() == 3; }));
        QVERIFY(flattenInPlace(state, host));
        // Remembered to show later that the stopped undo still points at this very log.
        const auto log = state.lastUndoLogPath();

        // Stopped while held after its opening report: before its first entry.
        host.confirmAnswers.push_back(true);
        QSignalSpy finished(&state, &HomePageState::runFinished);
        state.startUndo();
        QVERIFY(waitUntil([&] { return engine->holding(); }));
        // The request is made while the engine is held, so no entry has been handled yet. That
        // makes the count of 0 restored certain and leaves all three files in the root.
        state.requestCancel();
        QVERIFY(finished.wait(20000));
        QCOMPARE(host.alerts().last(), QStringLiteral("Undo stopped \u2014 0 file(s) restored. The rest stays in the "
                                                      "history, to undo later."));
        QVERIFY(state.lastRunIncomplete());
        QCOMPARE(state.lastUndoLogPath(), log);
        QCOMPARE(filesBelow(root), (QStringList{"one.txt", "three.txt", "two.txt"}));

        // The next undo takes everything back.
        host.confirmAnswers.push_back(true);
        // Without this the next undo would be held as well and the wait below would run out.
        engine->release();
        QVERIFY(undoAndWait(state));
        QCOMPARE(host.alerts().last(), QStringLiteral("Undo complete \u2014 3 file(s) restored."));
        QCOMPARE(filesBelow(root), (QStringList{"a/one.txt", "b/two.txt", "c/three.txt"}));
    }
};

QTEST_GUILESS_MAIN(UndoActionTest)
#include "undo_action_test.moc"
