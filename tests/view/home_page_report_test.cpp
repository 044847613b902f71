// What the window tells after a run, driven on the real window: the log narrowed to its errors
// ("Show errors" in the report), lines chosen and copied with the keyboard, the log saved as
// text, a stopped run's bar neither full nor green, and the desktop notification reaching a
// notification service on a private session bus.

#include "view_test_support.h"

#include "held_engine.h"

#include "kit/quick_link.h"
#include "shell/desktop_notifier.h"
#include "view/action_row.h"
#include "view/output_log_label_row.h"
#include "view/output_log_pane.h"
#include "view/progress_track.h"
#include "view/status_bar.h"

#include <QAccessible>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>

using namespace viewtest;
using quillmere::ConflictStrategy;

namespace {

/// A stand-in for the desktop's notification service: remembers what it was asked to show.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList shown;

public Q_SLOTS:
    uint Notify(const QString& /*app*/, uint /*replaces*/, const QString& /*icon*/, const QString& summary,
                const QString& body, const QStringList& /*actions*/, const QVariantMap& /*hints*/, int /*timeout*/)
    {
        shown << summary + QStringLiteral(": ") + body;
        return static_cast<uint>(shown.size());
    }
};

} // namespace

class HomePageReportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void notificationReachesTheDesktopService()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            QSKIP("needs dbus-daemon for a private session bus");
        }
        QProcess bus;
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                           QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath()});
        QVERIFY2(bus.waitForReadyRead(10000), bus.readAllStandardError().constData());
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fake-notifications"));
        QVERIFY(service.isConnected());
        NotificationService notifications;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

        // The program's side: a connection of its own to that bus, as the session bus would be.
        QDBusConnection program = QDBusConnection::connectToBus(address, QStringLiteral("program"));
        QVERIFY(DesktopNotifier::notify(QStringLiteral("Quillmere: the run has ended"),
                                        QStringLiteral("124 file(s) processed, 0 skipped, 0 error(s)"), program));
        QTRY_COMPARE(notifications.shown,
                     QStringList{"Quillmere: the run has ended: 124 file(s) processed, 0 skipped, 0 error(s)"});

        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
        bus.terminate();
        bus.waitForFinished(5000);
    }

    void errorsShownCopiedAndSaved()
    {
        QTemporaryDir dir;
        const QString source = dir.path() + QStringLiteral("/src");
        writeFile(source, QStringLiteral("sub/a.jpg"));
        writeFile(source, QStringLiteral("sub/b.txt"));
        writeFile(dir.path(), QStringLiteral("out/Images"), "a file where a folder would go");
        Screen screen(source);
        QTRY_COMPARE(screen.state().fileCount(), 2);
        screen.state().setOrganizeByCategory(true);
        QString title;
        answerNextPicker(dir.path() + QStringLiteral("/out"), &title);
        screen.state().pickDest();
        QTRY_VERIFY(screen.state().destPath().has_value());

        click(screen.view->actionRow()->mainButton());
        screen.answer(QStringLiteral("Continue"));
        const QString report = screen.answer(QStringLiteral("Show errors"));
        QVERIFY2(report.startsWith(QStringLiteral("Finished with 1 error(s)")), qPrintable(report));
        QTRY_VERIFY(screen.noDialogOpen());

        // Narrowed to the one error; "All lines" brings the rest back.
        OutputLogPane* log = screen.view->logPane();
        OutputLogLabelRow* row = screen.view->logLabelRow();
        QTRY_COMPARE(log->lines()->model()->rowCount(), 1);
        QVERIFY(
            log->lines()->model()->index(0, 0).data().toString().startsWith(QStringLiteral("Skipped (error): a.jpg")));
        // The line names the file; where it came from and where it was to go are shown on demand.
        QCOMPARE(log->lines()->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("From: %1/sub/a.jpg\nTo: %2/out/Images/a.jpg").arg(source, dir.path()));
        QCOMPARE(row->problemsLink()->text(), QStringLiteral("All lines"));
        click(row->problemsLink());
        QTRY_COMPARE(log->lines()->model()->rowCount(), static_cast<int>(screen.state().logs().size()));

        // Keyboard: into the log, every line chosen, copied.
        screen.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get()));
        log->lines()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(log->lines(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(log->lines(), Qt::Key_C, Qt::ControlModifier);
        const QString all = OutputLogLabelRow::logText(screen.state());
        QCOMPARE(QGuiApplication::clipboard()->text() + QLatin1Char('\n'), all);
        QVERIFY(all.contains(QStringLiteral("Moved: b.txt")));

        // "Save…" writes the same text, whole, to the file chosen (the picker is Qt's own), and says
        // so when it cannot.
        const QString saved = dir.path() + QStringLiteral("/log.txt");
        QVERIFY(row->saveLink()->isVisible());
        QCOMPARE(OutputLogLabelRow::writeLog(screen.state(), saved), QString());
        QVERIFY(
            !OutputLogLabelRow::writeLog(screen.state(), dir.path() + QStringLiteral("/missing/log.txt")).isEmpty());
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), all);
    }

    void stoppedRunIsNeitherFullNorGreen()
    {
        QTemporaryDir dir;
        for (int i = 1; i <= 4; ++i) {
            writeFile(dir.path(), QStringLiteral("f%1/x%1.txt").arg(i));
        }
        auto engine = std::make_shared<qmtest::HeldEngine>(3);
        Screen screen(dir.path(), {1100, 800}, engine);
        QTRY_COMPARE(screen.state().fileCount(), 4);
        click(screen.view->actionRow()->mainButton());
        screen.answer(QStringLiteral("Continue"));
        QTRY_VERIFY(engine->holding());
        QTRY_VERIFY(screen.window->windowTitle().endsWith(QStringLiteral("% \u2014 Quillmere")));
        click(screen.view->actionRow()->mainButton()); // "Cancel"
        const QString report = screen.answer(QStringLiteral("OK"));
        QVERIFY2(report.startsWith(QStringLiteral("Stopped after 2 of 4 files")), qPrintable(report));
        QTRY_VERIFY(screen.noDialogOpen());
        StatusBar* status = screen.view->statusBar();
        QCOMPARE(status->findChild<QLabel*>(QStringLiteral("progressPercent"))->text(), QStringLiteral("50%"));
        // A screen reader hears a progress bar, at 50.
        QAccessibleInterface* track = QAccessible::queryAccessibleInterface(status->findChild<ProgressTrack*>());
        QVERIFY(track != nullptr);
        QCOMPARE(track->role(), QAccessible::ProgressBar);
        QVERIFY(track->valueInterface() != nullptr);
        QCOMPARE(track->valueInterface()->currentValue().toInt(), 50);
        QCOMPARE(screen.window->windowTitle(), QStringLiteral("Quillmere"));
    }

    // Screens of the photo dump (124 files, IMG_0001.JPG in 26 dated folders), saved only when
    // QUILLMERE_SCREENSHOTS names a folder: the question, the running window, the report.
    void photoDumpScreens()
    {
        const QString shots = qEnvironmentVariable("QUILLMERE_SCREENSHOTS");
        if (shots.isEmpty()) {
            QSKIP("set QUILLMERE_SCREENSHOTS to a folder to save the screens");
        }
        QTemporaryDir dir;
        int n = 0;
        for (int day = 1; day <= 26; ++day) {
            const QString folder = QStringLiteral("2019-%1-%2")
                                       .arg(day % 12 + 1, 2, 10, QLatin1Char('0'))
                                       .arg(day, 2, 10, QLatin1Char('0'));
            for (int i = 1; i <= (day <= 20 ? 5 : 4); ++i) {
                writeFile(dir.path(), folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                          QByteArray::number(++n));
            }
        }
        auto engine = std::make_shared<qmtest::HeldEngine>(60);
        Screen screen(dir.path(), {1100, 800}, engine);
        QTRY_COMPARE(screen.state().fileCount(), n);
        screen.state().setConflictStrategy(ConflictStrategy::overwrite);
        click(screen.view->actionRow()->mainButton());
        QVERIFY(screen.waitForDialog() != nullptr);
        QTest::qWait(300);
        QVERIFY(screen.window->grab().save(shots + QStringLiteral("/photo-dump-question.png")));
        screen.answer(QStringLiteral("Continue"));
        QTRY_VERIFY(engine->holding());
        QTest::qWait(300);
        QVERIFY(screen.window->grab().save(shots + QStringLiteral("/photo-dump-running.png")));
        engine->release();
        QVERIFY(screen.waitForDialog() != nullptr);
        QTRY_VERIFY(!screen.state().running());
        QTest::qWait(300);
        QVERIFY(screen.window->grab().save(shots + QStringLiteral("/photo-dump-report.png")));
        screen.answer(QStringLiteral("OK"));
    }
};

QTEST_MAIN(HomePageReportTest)
#include "home_page_report_test.moc"
