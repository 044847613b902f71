// The history of runs on the real window: runs made beforehand, the history opened with Ctrl+H
// and with its button, an older run undone under a newer one, runs forgotten (their logs in the
// trash, their files untouched), a folder shown, the keyboard walk through it, every state at
// once, and the question when the window is closed during a run.
//
// With QUILLMERE_SCREENSHOTS set to a folder, the history with its five states is saved there at
// 1100x800 and 800x600.

#include "view_test_support.h"

#include "held_engine.h"

#include "controller/path_text.h"
#include "kit/text_icon_button.h"
#include "view/action_row.h"
#include "view/run_history_list.h"

#include "quillmere/flatten_service.h"

#include <QDesktopServices>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <filesystem>

using namespace viewtest;

namespace {

/// Where the file manager was asked to go, instead of going there.
class FileManagerStandIn : public QObject {
    Q_OBJECT
public:
    FileManagerStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "show"); }
    ~FileManagerStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList shown;

public Q_SLOTS:
    void show(const QUrl& url) { shown << url.toLocalFile(); }
};

/// One real run through the engine, every file below `source` chosen; the next run's number is
/// a later millisecond.
quillmere::FlattenResult flatten(const QString& source, std::optional<QString> dest = std::nullopt,
                                 quillmere::FlattenMode mode = quillmere::FlattenMode::move, bool byCategory = false)
{
    quillmere::FlattenOptions options;
    options.sourcePath = toFsPath(source);
    if (dest) {
        options.destPath = toFsPath(*dest);
    }
    options.mode = mode;
    options.organizeByCategory = byCategory;
    options.allFiles = true;
    quillmere::FlattenResult result = quillmere::FlattenService::flatten(options);
    QThread::msleep(2);
    return result;
}

QString logDirOf()
{
    return qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Quillmere/undo_logs");
}

/// Opens the history with Ctrl+H and waits until it lists `count` runs.
RunHistoryList* openHistory(Screen& screen, std::size_t count)
{
    QTest::keyClick(screen.window.get(), Qt::Key_H, Qt::ControlModifier);
    if (!QTest::qWaitFor([&] {
            return screen.view->historyList() != nullptr && !screen.state().historyLoading() &&
                   screen.view->historyList()->card(static_cast<int>(count) - 1) != nullptr &&
                   screen.view->historyList()->card(static_cast<int>(count)) == nullptr;
        })) {
        return nullptr;
    }
    return screen.view->historyList();
}

enum Action { undoAction, forgetAction, showAction };

TextIconButton* action(RunHistoryList* list, int run, Action which)
{
    return list->actionsOf(run).at(static_cast<std::size_t>(which));
}

} // namespace

class HomePageHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void olderRunUndoneUnderANewerOneThenOneForgotten()
    {
        Screen screen(std::nullopt);
        QTemporaryDir photos;
        QTemporaryDir downloads;
        QTemporaryDir copies;
        writeFile(photos.path(), "2019/a.jpg", "A");
        writeFile(photos.path(), "2020/b.jpg", "B");
        writeFile(downloads.path(), "x/c.pdf", "C");
        QVERIFY(flatten(photos.path()).undoLogPath());
        const auto downloadsLog = flatten(downloads.path()).undoLogPath();
        QVERIFY(downloadsLog);
        QVERIFY(flatten(photos.path(), copies.path(), quillmere::FlattenMode::copy).undoLogPath());
        screen.reopen(std::nullopt);

        RunHistoryList* list = openHistory(screen, 3);
        QVERIFY(list);
        QCOMPARE(screen.view->historyDialog()->titleText(), QStringLiteral("History"));
        QVERIFY(list->card(0)->accessibleName().endsWith(QStringLiteral("Finished")));

        // The oldest run: the newer copy took files from the same folder, and the question says so.
        click(action(list, 2, undoAction));
        const QString question = screen.answer(QStringLiteral("Continue"));
        QVERIFY2(question.startsWith(QStringLiteral("1 newer run also changed files in %1; undo them first to get "
                                                    "back exactly the tree before this run.\n\nThe run of ")
                                         .arg(photos.path())),
                 qPrintable(question));
        QVERIFY2(
            question.endsWith(QStringLiteral(" (2 files moved).\n\nRestore all files to their original locations?")),
            qPrintable(question));
        QCOMPARE(screen.answer(QStringLiteral("OK")), QStringLiteral("Undo complete \u2014 2 file(s) restored."));
        QVERIFY(!screen.state().historyOpen());
        QCOMPARE(filesUnder(photos.path()), (QStringList{"2019/a.jpg", "2020/b.jpg"}));
        // The newer run's copies stay.
        QCOMPARE(filesUnder(copies.path()), (QStringList{"a.jpg", "b.jpg"}));

        // Forget the downloads run: its log goes to the trash, its file stays where it is now.
        click(screen.view->actionRow()->historyButton());
        QTRY_VERIFY(screen.view->historyList() && screen.view->historyList()->card(1) &&
                    !screen.view->historyList()->card(2));
        list = screen.view->historyList();
        click(action(list, 1, forgetAction));
        const QString forget = screen.answer(QStringLiteral("Forget"));
        QVERIFY2(forget.contains(QStringLiteral("Its files stay where they are now")), qPrintable(forget));
        QTRY_VERIFY(screen.view->historyList()->card(0) && !screen.view->historyList()->card(1));
        QVERIFY(!QFileInfo::exists(toPathText(*downloadsLog)));
        QVERIFY(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/") +
                                  toPathText(downloadsLog->filename())));
        QCOMPARE(filesUnder(downloads.path()), QStringList{"c.pdf"});

        // Show folder opens the run's destination in the file manager.
        FileManagerStandIn fileManager;
        click(action(screen.view->historyList(), 0, showAction));
        QTRY_COMPARE(fileManager.shown, QStringList{copies.path()});

        // Keyboard only: Tab goes through the card's actions and "Close", round; Esc closes.
        list = screen.view->historyList();
        QWidget* dialog = screen.view->historyDialog();
        screen.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get()));
        dialog->setFocus();
        QList<QWidget*> walk;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walk << QApplication::focusWidget();
        }
        QCOMPARE(walk.mid(0, 3), (QList<QWidget*>{action(list, 0, undoAction), action(list, 0, forgetAction),
                                                  action(list, 0, showAction)}));
        QCOMPARE(walk[3], screen.view->historyDialog()->actions().back());
        QCOMPARE(walk[4], walk[0]);
        // Space on the focused "Undo" asks about that run; Esc declines, and Esc closes the history.
        QTest::keyClick(walk[0], Qt::Key_Space);
        QTRY_VERIFY(screen.waitForDialog() != dialog);
        QTest::keyClick(screen.waitForDialog(), Qt::Key_Escape);
        QTRY_COMPARE(screen.waitForDialog(), dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!screen.state().historyOpen());
        QCOMPARE(filesUnder(copies.path()), (QStringList{"a.jpg", "b.jpg"}));
    }

    void partlyUndoneRunShowsWhatIsLeftBeforeItIsForgotten()
    {
        Screen screen(std::nullopt);
        QTemporaryDir source;
        QTemporaryDir copies;
        writeFile(source.path(), "x/a.txt", "A");
        writeFile(source.path(), "y/b.txt", "B");
        const auto log = flatten(source.path(), copies.path(), quillmere::FlattenMode::copy).undoLogPath();
        QVERIFY(log);
        writeFile(copies.path(), "a.txt", "edited");
        QCOMPARE(quillmere::FlattenService::undo({*log}).errors(), 1);
        screen.reopen(std::nullopt);

        RunHistoryList* list = openHistory(screen, 1);
        QVERIFY(list);
        QVERIFY(list->card(0)->accessibleName().endsWith(QStringLiteral("Partly undone")));
        click(action(list, 0, forgetAction));
        const QString question = screen.answer(QStringLiteral("Cancel"));
        QVERIFY2(question.endsWith(
                     QStringLiteral("Left to undo:\n\u2022 a.txt: the copy was changed after the run, so it is kept")),
                 qPrintable(question));
        QTest::qWait(100);
        QVERIFY(QFileInfo::exists(toPathText(*log)));
        QVERIFY(screen.view->historyList()->card(0));
    }

    void everyStateAtOnceAndClosingDuringARun()
    {
        auto engine = std::make_shared<qmtest::HeldEngine>(2);
        Screen screen(std::nullopt, {1100, 800}, engine);
        QTemporaryDir photos;
        QTemporaryDir downloads;
        QTemporaryDir sorted;
        QTemporaryDir music;
        for (int i = 1; i <= 12; ++i) {
            writeFile(photos.path(), QStringLiteral("2019/%1/IMG_%2.JPG").arg(i % 3).arg(i), "P");
        }
        writeFile(downloads.path(), "a/report.pdf", "R");
        writeFile(downloads.path(), "b/song.mp3", "S");
        writeFile(music.path(), "live/one.mp3", "1");
        writeFile(music.path(), "live/two.mp3", "2");
        QVERIFY(flatten(photos.path()).undoLogPath());
        const auto copy = flatten(downloads.path(), sorted.path(), quillmere::FlattenMode::copy, true).undoLogPath();
        QVERIFY(copy);
        writeFile(sorted.path(), "Documents/report.pdf", "edited");
        QCOMPARE(quillmere::FlattenService::undo({*copy}).errors(), 1);
        QVERIFY(flatten(downloads.path()).undoLogPath());
        // A run that died after one file of three, as its journal tells.
        const QString dead = QStringLiteral("%1/undo_%2.journal")
                                 .arg(logDirOf())
                                 .arg(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
        writeFile(photos.path(), "IMG_99.JPG", "D");
        QFile journal(dead);
        QVERIFY(journal.open(QIODevice::WriteOnly));
        const QString root = photos.path();
        journal.write(QStringLiteral("{\"mode\":\"move\",\"root\":\"%1\",\"dest\":\"%1\"}\n{\"total\":3}\n"
                                     "{\"src\":\"%1/2023/IMG_99.JPG\",\"dest\":\"%1/IMG_99.JPG\"}\n{\"done\":true}\n")
                          .arg(root)
                          .toUtf8());
        journal.close();
        journal.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // The window's own run, held at its second file, is the one going.
        screen.reopen(music.path(), {1100, 800});
        QCOMPARE(screen.answer(QStringLiteral("Decide later")).left(16), QStringLiteral("The last run on "));
        QTRY_COMPARE(screen.state().fileCount(), 2);
        click(screen.view->actionRow()->mainButton());
        screen.answer(QStringLiteral("Continue"));
        QTRY_VERIFY(engine->holding());

        RunHistoryList* list = openHistory(screen, 5);
        QVERIFY(list);
        const QStringList states{"Running", "Interrupted", "Finished", "Partly undone", "Finished"};
        for (int i = 0; i < 5; ++i) {
            QVERIFY2(list->card(i)->accessibleName().endsWith(states[i]), qPrintable(list->card(i)->accessibleName()));
            // Nothing is undone or forgotten while a run is going.
            QVERIFY(!action(list, i, undoAction)->isInteractive());
            QVERIFY(!action(list, i, forgetAction)->isInteractive());
        }
        const QString shots = qEnvironmentVariable("QUILLMERE_SCREENSHOTS");
        if (!shots.isEmpty()) {
            QTest::qWait(300); // the dialog's fades
            QVERIFY(screen.window->grab().save(shots + QStringLiteral("/history-1100x800.png")));
            screen.window->resize(800, 600);
            QTest::qWait(300);
            QVERIFY(screen.window->grab().save(shots + QStringLiteral("/history-800x600.png")));
        }
        QTest::keyClick(screen.view->historyDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!screen.state().historyOpen());

        // Closing asks first; "Keep running" keeps the window and the run.
        screen.window->close();
        const QString question = screen.answer(QStringLiteral("Keep running"));
        QVERIFY2(question.startsWith(QStringLiteral("Stop the run and close?")), qPrintable(question));
        QTest::qWait(100);
        QVERIFY(screen.window->isVisible());
        QVERIFY(screen.state().running());
        // "Stop and close" stops the run at its next file, keeps its record, and closes.
        screen.window->close();
        screen.answer(QStringLiteral("Stop and close"));
        QTRY_VERIFY(!screen.window->isVisible());
        QVERIFY(!screen.state().running());
        const auto runs = quillmere::FlattenService::listRuns();
        QVERIFY(!runs.empty());
        QCOMPARE(runs.front().source, toFsPath(music.path()));
        QCOMPARE(runs.front().placed, 1);
        QCOMPARE(filesUnder(music.path()).size(), 2);
    }
};

QTEST_MAIN(HomePageHistoryTest)
#include "home_page_history_test.moc"
