// The home screen's rules, each checked on the real window: list box height, progress
// percentage, folder display names, main button labels, option labels and what a run hides.

#include "view_test_support.h"

#include "kit/checkbox_mode_tile.h"
#include "kit/checkbox_option_tile.h"
#include "kit/file_list_view.h"
#include "kit/quick_link.h"
#include "kit/text_icon_button.h"
#include "shell/header_bar.h"
#include "theme/palette.h"
#include "view/action_row.h"
#include "view/dest_row.h"
#include "view/elided_text.h"
#include "view/file_list_box.h"
#include "view/file_list_section.h"
#include "view/folder_chip.h"
#include "view/home_page_view.h"
#include "view/options_section.h"
#include "view/output_log_pane.h"
#include "view/source_section.h"
#include "view/source_zone.h"
#include "view/status_bar.h"

#include <QFileDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using namespace viewtest;

// Builds the real window for most checks and compares what it shows with fixed expected values:
// sizes, texts, and which parts are visible, enabled or selected. Qt Test pairs a function with
// its `_data` twin by name and runs it once per row, fetching the columns by their names. The
// window tests write a temporary tree, open a Screen on it, wait for the scan where a check needs
// it, then drive the state or click tiles and read the widgets back. The percentage and folder
// name tests call static functions and need no window. Each test function makes its own Screen, so
// no selection or option is carried over within a Screen object.
class HomePageRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the first data or test function, so the application is set up
    // before a Screen is made.
    void initTestCase() { testsupport::setUpApplication(); }

    // From two to four files the heights fit 36 per row plus 10: 2 * 36 + 10 = 82, 118 for three,
    // 154 for four. One file would come to 46 by that sum but gets 65, and no files gives 60, the
    // height that holds the message. Five and forty stay at 154, so the rows on both sides of the
    // limit are covered.
    void listBoxHeight_data()
    {
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << 0 << 60;
        QTest::newRow("one") << 1 << 65;
        QTest::newRow("two") << 2 << 82;
        QTest::newRow("three") << 3 << 118;
        QTest::newRow("four") << 4 << 154;
        QTest::newRow("five") << 5 << 154;
        QTest::newRow("many") << 40 << 154;
    }

    // Checks the height rule twice, first as the plain calculation and then on the laid-out box,
    // so a failure tells whether the sum or the layout is wrong.
    void listBoxHeight()
    {
        QFETCH(int, visible);
        QFETCH(int, height);
        QTemporaryDir tree;
        for (int i = 0; i < visible; ++i) {
            writeFile(tree.path(), QStringLiteral("sub/f%1.txt").arg(i));
        }
        // An empty folder still needs one entry to be a folder; an empty scan gives 60 too.
        Screen screen(tree.path());
        QTRY_COMPARE(static_cast<int>(screen.state().visibleFiles().size()), visible);
        // With no files expected, the count above matches at once, even if the scan has not
        // finished. Waiting for the scan to end keeps that row from passing on a list that is
        // still filling.
        QTRY_VERIFY(!screen.state().scanning());
        FileListBox* box = screen.view->fileListSection()->listBox();
        QCOMPARE(FileListBox::heightFor(static_cast<std::size_t>(visible)), height);
        // The box may reach its height some time after the files arrive, so this retries instead
        // of comparing once.
        QTRY_COMPARE(box->height(), height);
        if (visible == 0) {
            return;
        }

        // Up to four files all show whole and nothing scrolls; from the fifth the list scrolls.
        FileListView* list = box->listView();
        QScrollBar* bar = list->verticalScrollBar();
        if (visible <= FileListBox::maxRowsShown) {
            QTRY_COMPARE(bar->maximum(), 0);
        } else {
            QTRY_VERIFY(bar->maximum() > 0);
        }
        const QRect viewport = list->viewport()->rect();
        // visualRect() answers in viewport coordinates, so a row cut at the top or bottom is not
        // contained in the viewport's own rectangle. With forty files only the first four are
        // checked, as the rest lie below the fold.
        for (int row = 0; row < std::min(visible, FileListBox::maxRowsShown); ++row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            QVERIFY2(viewport.contains(rect), qPrintable(QStringLiteral("row %1 is cut").arg(row)));
        }
    }

    // The same five files are used in each row and only the window height changes, so the height
    // alone decides which of the three layouts applies.
    void logLendsRoomToTheWorkArea_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tall") << 1000 << QStringLiteral("each keeps its share");
        QTest::newRow("a little short") << 860 << QStringLiteral("the log lends room");
        QTest::newRow("too short") << 600 << QStringLiteral("the work area scrolls");
    }

    // Works out from measured sizes which layout should apply, checks that it is the one the row
    // names, and then checks that layout's own rules.
    void logLendsRoomToTheWorkArea()
    {
        QFETCH(int, windowHeight);
        QFETCH(QString, expected);
        QTemporaryDir tree;
        for (int i = 0; i < 5; ++i) {
            writeFile(tree.path(), QStringLiteral("sub/f%1.txt").arg(i));
        }
        Screen screen(tree.path(), {1100, windowHeight});
        QTRY_COMPARE(screen.state().fileCount(), 5);
        HomePageView* view = screen.view;
        FileListBox* box = view->fileListSection()->listBox();
        // Sizes are read only once the list has reached at least its capped height, 154 for five
        // files. Measured earlier, the split could belong to a layout still being made.
        QTRY_VERIFY(box->height() >= FileListBox::heightFor(5));
        // The share is measured on the pane's parent, so whatever stands there beside the pane
        // counts as part of the log's room.
        QWidget* log = view->logPane()->parentWidget();
        QScrollArea* work = view->workArea();
        // The sum is what the work area and the log divide between them. The split moves height
        // from one to the other, so the cases below are judged against the sum and not against
        // either part.
        const int room = work->height() + log->height();
        // What the work area's content needs with the list at its shortest.
        const int content = work->widget()->sizeHint().height();
        // mapTo() puts the row in the view's coordinates, and contains() fails if even one edge is
        // outside. Visibility is asked separately because a hidden widget still has a rectangle.
        const auto wholeActionRowShows = [&] {
            const QRect row(view->actionRow()->mapTo(view, QPoint(0, 0)), view->actionRow()->size());
            return view->rect().contains(row) && view->actionRow()->isVisible();
        };
        // The cases are tried in order: content within four fifths of the room leaves the log its
        // fifth; content that fits once the log shrinks to its floor borrows from it; anything
        // larger has to scroll. With a room of 500, the first case ends at a content height of
        // 400.
        const QString situation = content <= room * 4 / 5                    ? QStringLiteral("each keeps its share")
                                  : content <= room - HomePageView::logFloor ? QStringLiteral("the log lends room")
                                                                             : QStringLiteral("the work area scrolls");
        // Without this, a change in fonts or margins could move a row into another case, and it
        // would pass there while its own case went untested.
        QCOMPARE(situation, expected);
        // The action row sits under the work area, whatever it does.
        QTRY_VERIFY(wholeActionRowShows());
        if (content <= room * 4 / 5) {
            // Room to spare: the list shows every file, and the log takes the rest.
            QTRY_COMPARE(box->height(), FileListBox::fullHeightFor(5));
            // The one pixel allows for rounding: a room of 603 splits into 482 and 120 in whole
            // numbers, which leaves one over.
            QTRY_VERIFY(log->height() >= room / 5 - 1);
        } else if (content <= room - HomePageView::logFloor) {
            QTRY_COMPARE(work->verticalScrollBar()->maximum(), 0);
            QVERIFY(log->height() >= HomePageView::logFloor);
        } else {
            // The log lends nothing below its floor, and never more than its own share.
            QTRY_VERIFY(log->height() >= std::min(room / 5, HomePageView::logFloor) - 1);
            // Content that needs more than the room less the log's floor cannot fit, so the work
            // area must have something to scroll, and the list goes back to its capped height.
            QVERIFY(work->verticalScrollBar()->maximum() > 0);
            QCOMPARE(box->height(), FileListBox::heightFor(5));
        }
    }

    void progressPercent_data()
    {
        // The rows wrap their numbers in qint64() because Qt Test checks each value's type against
        // its column, and a bare literal would be an int.
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("percent");
        // 1 of 8 is 12.5 and must give 13, so cutting off the fraction would fail here. 2 of 3 is
        // 66.7 and gives 67, and 12 of 10 is held at 100.
        QTest::newRow("one of eight rounds half up") << qint64(1) << qint64(8) << true << 13;
        QTest::newRow("nothing yet") << qint64(0) << qint64(10) << true << 0;
        QTest::newRow("one third") << qint64(1) << qint64(3) << true << 33;
        QTest::newRow("two thirds") << qint64(2) << qint64(3) << true << 67;
        QTest::newRow("all") << qint64(10) << qint64(10) << true << 100;
        QTest::newRow("over the total") << qint64(12) << qint64(10) << true << 100;
        // With running false, 4 of 10 gives 100 and not 40. This covers the static function alone;
        // the label after a stopped run is checked in home_page_report_test.cpp, which expects 50%
        // after 2 of 4 files.
        QTest::newRow("cancelled run shows 100") << qint64(4) << qint64(10) << false << 100;
    }

    void progressPercent()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, total);
        QFETCH(bool, running);
        QFETCH(int, percent);
        QCOMPARE(StatusBar::percent(current, total, running), percent);
    }

    // Both separators count on every platform, even mixed in one path. Trailing ones are dropped
    // first, so "D:\" leaves "D:", while a path of separators alone keeps "/" instead of becoming
    // an empty name.
    void folderDisplayName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows path") << QStringLiteral("C:\\Users\\me\\Photos") << QStringLiteral("Photos");
        QTest::newRow("trailing separator") << QStringLiteral("C:\\Users\\me\\Photos\\") << QStringLiteral("Photos");
        QTest::newRow("drive root") << QStringLiteral("D:\\") << QStringLiteral("D:");
        QTest::newRow("separators only") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("posix path") << QStringLiteral("/home/me/Music/") << QStringLiteral("Music");
        QTest::newRow("mixed separators") << QStringLiteral("C:/a\\b/c") << QStringLiteral("c");
    }

    void folderDisplayName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(FolderChip::displayName(path), name);
    }

    // Opens the window with no source and checks each section's resting state, then switches dry
    // run on and off again to see that the label and badge return to where they were.
    void startsEmpty()
    {
        Screen screen(std::nullopt);
        HomePageView* view = screen.view;
        SourceZone* zone = view->sourceSection()->zone();
        QVERIFY(zone->emptyContent()->isVisible());
        QCOMPARE(zone->emptyLabel()->text(), QStringLiteral("Drop a folder here, or click to browse"));
        QVERIFY(!zone->chip()->isVisible());
        // Samples the middle of the top edge, moved down by the focus margin, since the border is
        // drawn inside that margin and not at the widget's edge.
        QTRY_PIXEL(zone, QPoint(zone->width() / 2, KitButton::focusMargin), Palette::border);

        DestRow* dest = view->sourceSection()->destRow();
        QVERIFY(dest->inPlaceBox()->isVisible());
        QCOMPARE(dest->inPlaceBox()->findChild<QLabel*>(QStringLiteral("inPlaceText"))->text(),
                 QStringLiteral("Same as source folder (flatten in-place)"));
        QVERIFY(dest->setDifferentButton()->isVisible());
        QCOMPARE(dest->setDifferentButton()->text(), QStringLiteral("Set different"));

        FileListSection* files = view->fileListSection();
        QVERIFY(!files->countLabel()->isVisible());
        QVERIFY(!files->linkGroup()->isVisible());
        QCOMPARE(files->listBox()->messageLabel()->text(), QStringLiteral("Select a folder to see its files"));
        QVERIFY(files->listBox()->messageLabel()->isVisible());
        QCOMPARE(files->listBox()->height(), 60);

        AppButton* main = view->actionRow()->mainButton();
        QCOMPARE(main->text(), QStringLiteral("Flatten Folder"));
        QVERIFY(!main->isInteractive());
        QCOMPARE(view->actionRow()->undoButton()->text(), QStringLiteral("Undo Last"));
        QVERIFY(!view->actionRow()->undoButton()->isInteractive());

        QCOMPARE(view->statusBar()->statusText()->text(), QStringLiteral("Ready"));
        QVERIFY(!view->statusBar()->progressGroup()->isVisible());
        QVERIFY(!screen.window->header()->isDryRunShown());

        // Dry run with no source: badge and "Preview Simulation (0)", still disabled.
        click(view->optionsSection()->dryRunTile());
        QVERIFY(screen.window->header()->isDryRunShown());
        QCOMPARE(main->text(), QStringLiteral("Preview Simulation (0)"));
        QVERIFY(!main->isInteractive());
        click(view->optionsSection()->dryRunTile());
        QVERIFY(!screen.window->header()->isDryRunShown());
        QCOMPARE(main->text(), QStringLiteral("Flatten Folder"));
    }

    void mainButtonLabels()
    {
        QTemporaryDir tree;
        for (int i = 0; i < 40; ++i) {
            // Spreads the files over d0 to d3 and puts "keep" in the first twelve names, such as
            // d1/keepfile1.txt, so a filter on that word shows exactly 12 of 40.
            writeFile(
                tree.path(),
                QStringLiteral("d%1/%2file%3.txt").arg(i % 4).arg(i < 12 ? QStringLiteral("keep") : QString()).arg(i));
        }
        Screen screen(tree.path());
        HomePageView* view = screen.view;
        AppButton* main = view->actionRow()->mainButton();
        QLabel* count = view->fileListSection()->countLabel();
        QTRY_COMPARE(main->text(), QStringLiteral("Flatten All (40)"));
        QCOMPARE(count->text(), QStringLiteral("40 / 40 selected"));
        QVERIFY(main->isInteractive());

        screen.state().toggleFile(0);
        QCOMPARE(main->text(), QStringLiteral("Flatten Selected (39)"));
        QCOMPARE(count->text(), QStringLiteral("39 / 40 selected"));
        // Selects the first file again, so the filter below starts from all 40 selected.
        screen.state().toggleFile(0);
        screen.state().setFilterQuery(QStringLiteral("keep"));
        QCOMPARE(count->text(), QStringLiteral("12 / 12 selected"));
        // Every file in view is selected, yet the label says "Selected" and not "All", because the
        // filter leaves 28 files out of the run.
        QCOMPARE(main->text(), QStringLiteral("Flatten Selected (12)"));

        // "None" clears only the files the filter shows. The 28 hidden ones stay selected, which
        // is why the count reads 28 / 40 once the filter is cleared.
        click(view->fileListSection()->noneLink());
        QCOMPARE(main->text(), QStringLiteral("Flatten Selected (0)"));
        QVERIFY(!main->isInteractive());
        screen.state().clearFilter();
        QCOMPARE(count->text(), QStringLiteral("28 / 40 selected"));

        click(view->optionsSection()->dryRunTile());
        QCOMPARE(main->text(), QStringLiteral("Preview Simulation (28)"));
        QVERIFY(main->isInteractive());
    }

    // Follows the labels from in place to a chosen destination and back, so wording left over from
    // either state is caught.
    void optionLabelsFollowTheDestination()
    {
        QTemporaryDir tree;
        QTemporaryDir elsewhere;
        writeFile(tree.path(), QStringLiteral("a/b.txt"));
        Screen screen(tree.path());
        OptionsSection* options = screen.view->optionsSection();
        QCOMPARE(options->moveTile()->text(), QStringLiteral("Move files (delete empty folders)"));
        QCOMPARE(options->copyTile()->text(), QStringLiteral("Copy files (keep original tree)"));
        QCOMPARE(options->autoRenameTile()->text(), QStringLiteral("Auto-Rename duplicates"));
        QCOMPARE(options->skipTile()->text(), QStringLiteral("Skip duplicates"));
        QCOMPARE(options->overwriteTile()->text(), QStringLiteral("Overwrite existing"));
        QCOMPARE(options->categoryTile()->text(),
                 QStringLiteral("Organize by category folders (Images, Videos, Docs…)"));
        QCOMPARE(options->dryRunTile()->text(), QStringLiteral("Dry Run Preview (simulate without touching files)"));
        QVERIFY(!options->deleteSourceTile()->isVisible());

        // "Set different" opens the folder picker; choose the other folder in it.
        HomePageState& state = screen.state();
        QString title;
        // The answer is arranged before the click that opens the picker. The picker's title is
        // passed back through the pointer and compared below, once the destination has arrived.
        answerNextPicker(elsewhere.path(), &title);
        click(screen.view->sourceSection()->destRow()->setDifferentButton());
        QTRY_VERIFY(state.destPath().has_value());
        QCOMPARE(title, QStringLiteral("Select destination folder"));

        DestRow* dest = screen.view->sourceSection()->destRow();
        QTRY_VERIFY(dest->chip()->isVisible());
        QVERIFY(!dest->inPlaceBox()->isVisible());
        QCOMPARE(dest->chip()->nameText(), FolderChip::displayName(*state.destPath()));
        QVERIFY(dest->chip()->clearButton()->isVisible());
        QCOMPARE(options->moveTile()->text(), QStringLiteral("Move files to destination"));
        QCOMPARE(options->copyTile()->text(), QStringLiteral("Copy files to destination"));
        QVERIFY(options->deleteSourceTile()->isVisible());
        QCOMPARE(options->deleteSourceTile()->text(), QStringLiteral("Delete source folder after moving files"));
        click(options->deleteSourceTile());
        QVERIFY(options->deleteSourceTile()->value());
        // Going from move to copy changes the delete tile's wording but must not switch it off, so
        // its value is read again after the text.
        click(options->copyTile());
        QCOMPARE(options->deleteSourceTile()->text(), QStringLiteral("Delete source folder after copying files"));
        QVERIFY(options->deleteSourceTile()->value());
        QVERIFY(options->copyTile()->isSelected());
        QVERIFY(!options->moveTile()->isSelected());

        click(dest->chip()->clearButton());
        QVERIFY(dest->inPlaceBox()->isVisible());
        QVERIFY(!options->deleteSourceTile()->isVisible());
        QCOMPARE(options->copyTile()->text(), QStringLiteral("Copy files (keep original tree)"));
    }

    // Each choice is checked on the state as well as on the tile, so a tile that only looks
    // selected does not pass.
    void conflictTilesAreOneOfThree()
    {
        Screen screen(std::nullopt);
        OptionsSection* options = screen.view->optionsSection();
        QVERIFY(options->autoRenameTile()->isSelected());
        click(options->skipTile());
        QVERIFY(screen.state().conflictStrategy() == quillmere::ConflictStrategy::skip);
        QVERIFY(options->skipTile()->isSelected());
        QVERIFY(!options->autoRenameTile()->isSelected());
        // A second click on the chosen tile must leave it chosen: one strategy always applies, so
        // these do not toggle off as the category tile's kind of switch would.
        click(options->skipTile());
        QVERIFY(options->skipTile()->isSelected());
        click(options->overwriteTile());
        QVERIFY(screen.state().conflictStrategy() == quillmere::ConflictStrategy::overwrite);
        click(options->categoryTile());
        QVERIFY(screen.state().organizeByCategory());
        QVERIFY(options->categoryTile()->value());
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file; without it the class's meta-object code would be missing at link time.
QTEST_MAIN(HomePageRulesTest)
#include "home_page_rules_test.moc"
