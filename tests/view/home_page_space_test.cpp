// How the window uses its space, on the real window at the sizes people use: the main button
// always whole and in view, the file list taking the room the window gives it, the log keeping
// its share. Run once as it is and once with QT_SCALE_FACTOR=2. With QUILLMERE_SCREENSHOTS set to
// a folder, each size is saved there.

#include "view_test_support.h"

#include "kit/app_button.h"
#include "kit/checkbox_mode_tile.h"
#include "kit/checkbox_option_tile.h"
#include "kit/file_list_view.h"
#include "kit/file_row_delegate.h"
#include "view/action_row.h"
#include "view/file_list_box.h"
#include "view/file_list_section.h"
#include "view/home_page_view.h"
#include "view/options_section.h"
#include "view/output_log_pane.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

using namespace viewtest;

class HomePageSpaceTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_photos;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::setUpApplication();
        QSettings().clear(); // the program's own size, not one a window of an earlier run kept
        // A photo dump: 124 files in 26 dated folders.
        for (int day = 1; day <= 26; ++day) {
            const QString folder = QStringLiteral("2019-03-%1").arg(day, 2, 10, QLatin1Char('0'));
            for (int i = 1; i <= (day <= 20 ? 5 : 4); ++i) {
                writeFile(m_photos.path(), folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
            }
        }
    }

    void mainButtonWholeAndListUsesTheRoom_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("destinationSet");
        QTest::addColumn<int>("leastRows");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << false << 8;
        QTest::newRow("1100x800 with a destination") << QSize(1100, 800) << true << 4;
        QTest::newRow("800x600") << QSize(800, 600) << false << 1;
        QTest::newRow("as the program opens it") << QSize() << true << 1;
    }

    void mainButtonWholeAndListUsesTheRoom()
    {
        QFETCH(QSize, size);
        QFETCH(bool, destinationSet);
        QFETCH(int, leastRows);
        Screen screen(m_photos.path(), size);
        QTRY_COMPARE(screen.state().fileCount(), 124);
        if (destinationSet) {
            QTemporaryDir out;
            QString title;
            answerNextPicker(out.path(), &title);
            screen.state().pickDest();
            QTRY_VERIFY(screen.state().destPath().has_value());
        }
        HomePageView* view = screen.view;
        AppButton* main = view->actionRow()->mainButton();
        const auto wholeInWindow = [&] {
            const QRect button(main->mapTo(screen.window.get(), QPoint(0, 0)), main->size());
            return main->isVisible() && screen.window->rect().contains(button);
        };
        QTRY_VERIFY2(
            wholeInWindow(),
            qPrintable(QStringLiteral("window %1x%2").arg(screen.window->width()).arg(screen.window->height())));

        const QString shots = qEnvironmentVariable("QUILLMERE_SCREENSHOTS");
        if (!shots.isEmpty()) {
            QTest::qWait(300); // the list's height settles after its animation
            const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
            screen.window->grab().save(QStringLiteral("%1/space-%2x%3-scale%4.png")
                                           .arg(shots)
                                           .arg(screen.window->width())
                                           .arg(screen.window->height())
                                           .arg(scale));
        }

        // The list shows as many rows as its room holds, at least what the size promises.
        FileListView* list = view->fileListSection()->listBox()->listView();
        const auto rowsShown = [&] { return list->viewport()->height() / FileRowDelegate::rowHeight; };
        QTRY_VERIFY2(rowsShown() >= leastRows, qPrintable(QString::number(rowsShown())));
        // End shows the last row whole.
        screen.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get()));
        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, Qt::Key_End);
        const QRect last = list->visualRect(list->model()->index(list->model()->rowCount() - 1, 0));
        QTRY_VERIFY2(list->viewport()->rect().contains(last),
                     qPrintable(QStringLiteral("last row %1,%2 %3x%4 in a viewport %5 high")
                                    .arg(last.x())
                                    .arg(last.y())
                                    .arg(last.width())
                                    .arg(last.height())
                                    .arg(list->viewport()->height())));
        // Nothing is left blank in the work area while the list still scrolls.
        QScrollArea* work = view->workArea();
        if (work->verticalScrollBar()->maximum() == 0 && list->verticalScrollBar()->maximum() > 0) {
            const int spare = work->viewport()->height() - work->widget()->height();
            QVERIFY2(spare <= 1, qPrintable(QString::number(spare)));
        }
        // The option rows stand on one grid: each column's tiles start at the same x.
        OptionsSection* options = view->optionsSection();
        const auto left = [options](QWidget* tile) { return tile->mapTo(options, QPoint(0, 0)).x(); };
        QCOMPARE(left(options->moveTile()), left(options->autoRenameTile()));
        QCOMPARE(left(options->categoryTile()), left(options->autoRenameTile()));
        QCOMPARE(left(options->copyTile()), left(options->skipTile()));
        QCOMPARE(left(options->dryRunTile()), left(options->skipTile()));
        if (destinationSet) {
            QCOMPARE(left(options->deleteSourceTile()), left(options->overwriteTile()));
        }

        // The log keeps its share, or at least its floor.
        QWidget* log = view->logPane()->parentWidget();
        const int room = work->height() + log->height();
        QVERIFY(log->height() >= std::min(room / 5, HomePageView::logFloor) - 1);
    }
};

QTEST_MAIN(HomePageSpaceTest)
#include "home_page_space_test.moc"
