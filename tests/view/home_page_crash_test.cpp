// A flatten killed part-way (the CLI, killed by strace at a chosen rename) leaves its journal in
// the undo-log folder: the window opened afterwards says how far the run got and offers to undo
// it, keep it or decide later, and the undo puts the files back as they were, counting only the
// files that had moved.

#include "view_test_support.h"

#include "view/action_row.h"
#include "view/elided_text.h"
#include "view/status_bar.h"

#include <QMap>
#include <QProcess>
#include <QStandardPaths>

using namespace viewtest;

namespace {

using Tree = QMap<QString, QByteArray>;

/// Every entry below `root`: files with their contents, folders as "path/" with none.
Tree treeOf(const QString& root)
{
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
            tree.insert(relative + QLatin1Char('/'), {});
        } else {
            QFile file(path);
            tree.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
    }
    return tree;
}

/// What differs between two trees, one line per path; empty when they are the same.
QString difference(const Tree& expected, const Tree& actual)
{
    QString lines;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!actual.contains(it.key())) {
            lines += QStringLiteral("missing: ") + it.key() + QLatin1Char('\n');
        } else if (actual.value(it.key()) != it.value()) {
            lines += QStringLiteral("changed: ") + it.key() + QLatin1Char('\n');
        }
    }
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        if (!expected.contains(it.key())) {
            lines += QStringLiteral("extra: ") + it.key() + QLatin1Char('\n');
        }
    }
    return lines;
}

/// Nine files that a flatten into the folder itself moves, each holding its own path, names
/// that clash, one file already at the top, and an empty folder.
void makeTree(const QString& root)
{
    for (const char* path :
         {"top.txt", "pics/a.jpg", "pics/2023/a.jpg", "pics/2023/b.png", "docs/notes.txt", "docs/deep/notes.txt",
          "docs/deep/c.pdf", "music/d.mp3", "music/live/d.mp3", "music/live/e.mp3"}) {
        writeFile(root, QString::fromLatin1(path), path);
    }
    QDir().mkpath(root + QStringLiteral("/empty"));
}

/// strace, when it is installed and may trace here.
QString usableStrace()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        return {};
    }
    QProcess trial;
    trial.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                         QStringLiteral("true")});
    if (!trial.waitForFinished(-1) || trial.exitStatus() != QProcess::NormalExit || trial.exitCode() != 0) {
        return {};
    }
    return strace;
}

} // namespace

class HomePageCrashTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void killedRunIsOfferedOnceAndUndoesAsChosen_data()
    {
        QTest::addColumn<int>("killAt");
        QTest::addColumn<QString>("choice");
        // The first file never moved: its entry is in the journal, and nothing is to be restored.
        QTest::newRow("at the first file, decided later") << 1 << QStringLiteral("Decide later");
        QTest::newRow("at the fifth file, undone from the offer") << 5 << QStringLiteral("Undo it");
        QTest::newRow("at the third file, kept as it is") << 3 << QStringLiteral("Keep as it is");
    }

    void killedRunIsOfferedOnceAndUndoesAsChosen()
    {
        QFETCH(int, killAt);
        QFETCH(QString, choice);
        const QString strace = usableStrace();
        if (strace.isEmpty()) {
            QSKIP("needs strace, installed and allowed to trace");
        }
        QTemporaryDir tree;
        makeTree(tree.path());
        const Tree before = treeOf(tree.path());
        // The window, without a folder, points the undo-log folder (and the others) at its own.
        Screen screen(std::nullopt);
        const QString logDir = qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Quillmere/undo_logs");

        QProcess run;
        run.start(strace,
                  {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                   QStringLiteral("-e"), QStringLiteral("trace=renameat2"),
                   QStringLiteral("-e"), // The first rename names the run's journal; each file's move is one after it.
                   QStringLiteral("inject=renameat2:signal=SIGKILL:when=%1").arg(killAt + 1),
                   QStringLiteral(QUILLMERE_CLI_PATH), QStringLiteral("flatten"), tree.path()});
        QVERIFY(run.waitForFinished(-1));
        QVERIFY2(run.exitStatus() == QProcess::CrashExit, run.readAllStandardError().constData());
        QCOMPARE(QDir(logDir).entryList({QStringLiteral("*.journal")}, QDir::Files).size(), 1);
        const Tree killed = treeOf(tree.path());
        int moved = 0;
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!it.key().endsWith(QLatin1Char('/')) && !killed.contains(it.key())) {
                ++moved;
            }
        }
        QCOMPARE(moved, killAt - 1);

        // The window opened after the crash says so once, in numbers.
        screen.reopen(tree.path());
        const QString offer = screen.answer(choice);
        const QString expected =
            QStringLiteral("The last run on %1 stopped after %2 of 10 files.").arg(tree.path()).arg(moved);
        QVERIFY2(offer.startsWith(expected), qPrintable(offer));
        AppButton* undo = screen.view->actionRow()->undoButton();
        if (choice == QStringLiteral("Undo it")) {
            QCOMPARE(screen.answer(QStringLiteral("OK")),
                     QStringLiteral("Undo complete \u2014 %1 file(s) restored.").arg(moved));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(undo->isInteractive(), 30000);
            QVERIFY(screen.noDialogOpen());
            if (choice == QStringLiteral("Keep as it is")) {
                // Kept: the run stays in the history, marked, and is not offered again.
                QTRY_VERIFY(!screen.state().runs().empty() && screen.state().runs().front().kept);
                screen.reopen(tree.path());
                undo = screen.view->actionRow()->undoButton();
                QTRY_VERIFY_WITH_TIMEOUT(undo->isInteractive(), 30000);
                QTest::qWait(200);
                QVERIFY2(screen.noDialogOpen(), "a kept run is not offered again");
                QCOMPARE(screen.state().runs().size(), std::size_t(1));
            }
            click(undo);
            const QString question = screen.answer(QStringLiteral("Continue"));
            QVERIFY2(question.contains(
                         QStringLiteral(" on %1 (stopped after %2 of 10 files moved).").arg(tree.path()).arg(moved)) &&
                         question.endsWith(QStringLiteral("Restore all files to their original locations?")),
                     qPrintable(question));
            QCOMPARE(screen.answer(QStringLiteral("OK")),
                     QStringLiteral("Undo complete \u2014 %1 file(s) restored.").arg(moved));
        }
        QTRY_VERIFY(screen.noDialogOpen());
        QTRY_VERIFY(!screen.state().running());

        QCOMPARE(difference(before, treeOf(tree.path())), QString());
        QCOMPARE(screen.view->statusBar()->statusText()->text(),
                 QStringLiteral("%1 file(s) restored, 0 error(s)").arg(moved));
        // The journal is settled: nothing is left to undo.
        QTRY_VERIFY_WITH_TIMEOUT(!undo->isInteractive(), 30000);
        QCOMPARE(QDir(logDir).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(HomePageCrashTest)
#include "home_page_crash_test.moc"
