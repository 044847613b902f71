// What the window keeps between starts, on the real window: its size, and the folders last
// chosen as where the pickers start; never the choices that change what a run does.

#include "view_test_support.h"

#include "shell/quillmere_app.h"

#include <QFileDialog>
#include <QSettings>

using namespace viewtest;

namespace {

/// Notes the folder the next folder picker shows first, and cancels it.
void notePickerStart(QString* shown)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, shown] {
        if (auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            *shown = picker->directory().absolutePath();
            poll->stop();
            poll->deleteLater();
            picker->reject();
        }
    });
    poll->start();
}

} // namespace

class HomePageMemoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void nextStartKeepsSizeAndFoldersButNoRunChoice()
    {
        QTemporaryDir dir;
        const QString source = dir.path() + QStringLiteral("/photos");
        const QString destination = dir.path() + QStringLiteral("/sorted");
        writeFile(source, QStringLiteral("a/one.jpg"));
        QVERIFY(QDir().mkpath(destination));
        QSettings().clear(); // nothing kept from an earlier run of this test

        Screen screen(std::nullopt);
        // With nothing chosen yet, ever, the source picker starts in the home folder.
        QString shown;
        notePickerStart(&shown);
        screen.state().pickSource();
        QTRY_COMPARE(shown, QDir::homePath());

        QString title;
        answerNextPicker(source, &title);
        screen.state().pickSource();
        QTRY_COMPARE(screen.state().fileCount(), 1);
        answerNextPicker(destination, &title);
        screen.state().pickDest();
        QTRY_VERIFY(screen.state().destPath().has_value());
        screen.state().setDeleteSourceAfter(true);
        screen.state().setDryRun(true);
        screen.window->resize(900, 640);
        QVERIFY(screen.window->close());

        // The next start, as the program makes its window.
        const std::unique_ptr<HomePage> again = QuillmereApp(std::nullopt).createWindow();
        QCOMPARE(again->size(), QSize(900, 640));
        QVERIFY(!again->state().sourcePath().has_value());
        QVERIFY(!again->state().deleteSourceAfter());
        QVERIFY(!again->state().dryRun());
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        notePickerStart(&shown);
        again->state().pickSource();
        QTRY_COMPARE(shown, source);
        notePickerStart(&shown);
        again->state().pickDest();
        QTRY_COMPARE(shown, destination);
        QVERIFY(again->close());

        // A remembered folder that is gone is passed over: the picker starts at home again.
        QVERIFY(QDir(source).removeRecursively());
        const std::unique_ptr<HomePage> third = QuillmereApp(std::nullopt).createWindow();
        third->show();
        QVERIFY(QTest::qWaitForWindowExposed(third.get()));
        notePickerStart(&shown);
        third->state().pickSource();
        QTRY_COMPARE(shown, QDir::homePath());
    }
};

QTEST_MAIN(HomePageMemoryTest)
#include "home_page_memory_test.moc"
