// The whole job from the window: start on a folder, flatten it, read the status bar and the
// output log, undo; a dry run; a declined confirmation; the log's "Clear".

#include "view_test_support.h"

#include "kit/checkbox_option_tile.h"
#include "kit/quick_link.h"
#include "shell/header_bar.h"
#include "theme/fonts.h"
#include "theme/palette.h"
#include "view/action_row.h"
#include "view/elided_text.h"
#include "view/file_list_section.h"
#include "view/log_line_delegate.h"
#include "view/log_lines_model.h"
#include "view/options_section.h"
#include "view/output_log_label_row.h"
#include "view/output_log_pane.h"
#include "view/progress_track.h"
#include "view/status_bar.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QListView>
#include <QScrollBar>

using namespace viewtest;

namespace {

/// Whether the widget shows a pixel of `colour` (text glyph cores are drawn in the exact colour).
bool showsColour(QWidget* widget, QRgb colour)
{
    // Grabbing renders the widget into a pixmap, so the search sees what the widget paints, not
    // what its properties claim. The scan stops at the first match; a widget without the colour
    // costs a look at each pixel.
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The alpha byte is forced to full before comparing, so only the colour channels can
            // differ: 0x00123456 is compared as 0xFF123456.
            if (testsupport::near(image.pixel(x, y) | 0xFF000000u, colour, 6)) {
                return true;
            }
        }
    }
    return false;
}

void makeTree(const QString& root)
{
    writeFile(root, QStringLiteral("top.txt"));
    writeFile(root, QStringLiteral("pics/2023/a.jpg"));
    writeFile(root, QStringLiteral("pics/b.png"));
    writeFile(root, QStringLiteral("docs/deep/c.pdf"));
    writeFile(root, QStringLiteral("music/d.mp3"));
}

} // namespace

// Each test that needs files builds its own temporary tree, and each opens its own Screen, so none
// relies on what another left behind. Dialogs are handled through Screen::answer, which is given
// the button to press and returns the dialog's text for checking.
class HomePageFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot by its name, once, before the first test function.
    void initTestCase() { testsupport::setUpApplication(); }

    // Follows one tree there and back: scan, question, run, summary, rescan, undo. The order
    // matters, since each stage checks the state that the one before it produced.
    void flattenThenUndo()
    {
        QTemporaryDir tree;
        makeTree(tree.path());
        Screen screen(tree.path());
        HomePageView* view = screen.view;
        AppButton* main = view->actionRow()->mainButton();
        AppButton* undo = view->actionRow()->undoButton();
        StatusBar* status = view->statusBar();
        OutputLogPane* log = view->logPane();

        // The count arrives some time after the window opens, so it is polled for. It includes
        // top.txt, although that file will not move.
        QTRY_COMPARE(main->text(), QStringLiteral("Flatten All (5)"));
        QVERIFY(!undo->isInteractive());
        QVERIFY(log->emptyLabel()->isVisible());
        QCOMPARE(log->emptyLabel()->text(), QStringLiteral("No output yet"));
        QVERIFY(!view->logLabelRow()->clearLink()->isVisible());

        click(main);
        const QString question = screen.answer(QStringLiteral("Continue"));
        // The question counts all 5 listed files, while the summary counts the 4 that changed
        // place; top.txt is reported neither as processed nor as skipped.
        QVERIFY2(question.startsWith(QStringLiteral("5 file(s) will be moved")), qPrintable(question));
        const QString summary = screen.answer(QStringLiteral("OK"));
        QVERIFY2(summary.startsWith(QStringLiteral("Operation Finished\n\n4 file(s) processed.\n\n")),
                 qPrintable(summary));
        QTRY_VERIFY(screen.noDialogOpen());

        // The file system: everything at the top, the emptied folders gone.
        QCOMPARE(filesUnder(tree.path()),
                 (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.png"), QStringLiteral("c.pdf"),
                              QStringLiteral("d.mp3"), QStringLiteral("top.txt")}));
        // pics held b.png and the folder 2023, so both levels must have been emptied and removed
        // for this to pass.
        QVERIFY(!QFileInfo::exists(tree.path() + QStringLiteral("/pics")));

        // The status bar: the counts, a full green bar and 100%.
        QCOMPARE(status->statusText()->text(), QStringLiteral("4 file(s) processed, 0 skipped, 0 error(s)"));
        QVERIFY(status->progressGroup()->isVisible());
        QCOMPARE(status->percentLabel()->text(), QStringLiteral("100%"));
        QCOMPARE(status->track()->fillColour(), Palette::successGreen);
        ProgressTrack* track = status->track();
        // The check above reads the colour the track reports; this one reads the pixel painted at
        // its centre, polling because painting can lag behind the state.
        QTRY_PIXEL(track, QPoint(track->width() / 2, track->height() / 2), Palette::successGreen);
        // The expected text is built from the state's own numbers, so the label has to agree with
        // the state without the test fixing what the total is.
        QCOMPARE(status->countLabel()->text(),
                 QStringLiteral("%1 / %2").arg(screen.state().progressCurrent()).arg(screen.state().progressTotal()));

        // The output log: this run's lines, success lines in green, scrolled to the end.
        QTRY_VERIFY(log->lines()->isVisible());
        QCOMPARE(log->model()->rowCount(), static_cast<int>(screen.state().logs().size()));
        QVERIFY(showsColour(log->lines()->viewport(), Palette::successGreen));
        QVERIFY(view->logLabelRow()->clearLink()->isVisible());
        // Both sides are read again at each attempt, so the range may still grow while the view
        // lays out its rows. If the lines all fit, value and maximum are both 0 and the check
        // holds.
        QTRY_COMPARE(log->lines()->verticalScrollBar()->value(), log->lines()->verticalScrollBar()->maximum());

        // The rescan lists the flattened folder; undo is offered.
        QTRY_COMPARE(main->text(), QStringLiteral("Flatten All (5)"));
        QVERIFY(undo->isInteractive());

        click(undo);
        screen.answer(QStringLiteral("Continue"));
        const QString undone = screen.answer(QStringLiteral("OK"));
        QVERIFY2(!undone.startsWith(QStringLiteral("<")), qPrintable(undone));
        QTRY_VERIFY(screen.noDialogOpen());
        // The closed dialog alone does not show that the run is over, so the state is waited for
        // before the files are inspected.
        QTRY_VERIFY(!screen.state().running());
        QVERIFY(QFileInfo::exists(tree.path() + QStringLiteral("/pics/2023/a.jpg")));
        QVERIFY(QFileInfo::exists(tree.path() + QStringLiteral("/docs/deep/c.pdf")));
        // Together with the restored nested path, this shows that the file was moved back and not
        // copied.
        QVERIFY(!QFileInfo::exists(tree.path() + QStringLiteral("/a.jpg")));
        QCOMPARE(status->track()->fillColour(), Palette::successGreen);
        // The only run has now been undone, so the button must go back to its state from before
        // the flatten.
        QTRY_VERIFY(!undo->isInteractive());
    }

    void declinedConfirmationChangesNothing()
    {
        QTemporaryDir tree;
        makeTree(tree.path());
        // Only the list of files is recorded, so the comparison after the dialog notices moved,
        // added or missing files, not changed contents.
        const QStringList before = filesUnder(tree.path());
        Screen screen(tree.path());
        AppButton* main = screen.view->actionRow()->mainButton();
        QTRY_VERIFY(main->isInteractive());
        click(main);
        screen.answer(QStringLiteral("Cancel"));
        QTRY_VERIFY(screen.noDialogOpen());
        QCOMPARE(filesUnder(tree.path()), before);
        // An untouched "Ready" and an empty log show that declining stopped the job before a run
        // reported anything.
        QCOMPARE(screen.view->statusBar()->statusText()->text(), QStringLiteral("Ready"));
        QVERIFY(screen.view->logPane()->emptyLabel()->isVisible());
        QCOMPARE(main->text(), QStringLiteral("Flatten All (5)"));
    }

    void dryRunTouchesNothing()
    {
        QTemporaryDir tree;
        makeTree(tree.path());
        const QStringList before = filesUnder(tree.path());
        Screen screen(tree.path());
        HomePageView* view = screen.view;
        AppButton* main = view->actionRow()->mainButton();
        QTRY_VERIFY(main->isInteractive());
        // One click has to reach both the header's marker and the main button's label; neither is
        // polled, so both must follow at once.
        click(view->optionsSection()->dryRunTile());
        QVERIFY(screen.window->header()->isDryRunShown());
        QCOMPARE(main->text(), QStringLiteral("Preview Simulation (5)"));

        // A dry run changes nothing, so it asks nothing: straight to its report.
        click(main);
        // This takes the first dialog to appear. Had a confirmation come up instead, its text
        // would fail the check on the summary's opening words.
        const QString summary = screen.answer(QStringLiteral("OK"));
        QVERIFY2(summary.startsWith(QStringLiteral("Dry Run Simulation Complete")), qPrintable(summary));
        QTRY_VERIFY(screen.noDialogOpen());
        QCOMPARE(filesUnder(tree.path()), before);
        QVERIFY(view->logPane()->lines()->isVisible());
        // A finished dry run still fills the log but leaves no run to undo.
        QVERIFY(!view->actionRow()->undoButton()->isInteractive());

        // "Clear" empties the log and nothing else.
        const QString statusText = view->statusBar()->statusText()->text();
        click(view->logLabelRow()->clearLink());
        QVERIFY(view->logPane()->emptyLabel()->isVisible());
        QVERIFY(!view->logLabelRow()->clearLink()->isVisible());
        QCOMPARE(view->statusBar()->statusText()->text(), statusText);
        QCOMPARE(main->text(), QStringLiteral("Preview Simulation (5)"));
    }

    // The two naming options reach the run, and the question before it says what they will do.
    void namingOptionsReachTheRunAndTheQuestion()
    {
        QTemporaryDir tree;
        // With folder names kept, 2019/a.jpg becomes "2019 - a.jpg", a name already taken by a
        // file with the same bytes, so it counts as identical. 2020/b.txt becomes "2020 - b.txt"
        // and is the one file processed. Without the folder prefix, a.jpg would meet no file of
        // its name.
        writeFile(tree.path(), QStringLiteral("2019 - a.jpg"), "same bytes");
        writeFile(tree.path(), QStringLiteral("2019/a.jpg"), "same bytes");
        writeFile(tree.path(), QStringLiteral("2020/b.txt"), "b");
        Screen screen(tree.path());
        OptionsSection* options = screen.view->optionsSection();
        AppButton* main = screen.view->actionRow()->mainButton();
        QTRY_COMPARE(main->text(), QStringLiteral("Flatten All (3)"));
        QVERIFY(!options->skipIdenticalTile()->value() && !options->keepFolderNamesTile()->value());
        click(options->skipIdenticalTile());
        click(options->keepFolderNamesTile());
        // The state and the tiles are checked separately: a tile could show its tick without the
        // option having reached the state that the run uses.
        QVERIFY(screen.state().skipIdentical() && screen.state().keepFolderNames());
        QVERIFY(options->skipIdenticalTile()->value() && options->keepFolderNamesTile()->value());

        click(main);
        const QString question = screen.answer(QStringLiteral("Continue"));
        QVERIFY2(question.contains(QStringLiteral("Each name begins with its folders")), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("the duplicate goes to the trash")), qPrintable(question));
        // The duplicate is already counted in the question, before anything has moved.
        QVERIFY2(question.contains(QStringLiteral("• 1 file identical to the file at its name: it goes to the trash")),
                 qPrintable(question));
        const QString summary = screen.answer(QStringLiteral("OK"));
        QVERIFY2(summary.contains(
                     QStringLiteral("1 file identical to the file at its name went to the trash; undo brings it back")),
                 qPrintable(summary));
        QTRY_VERIFY(screen.noDialogOpen());
        QCOMPARE(filesUnder(tree.path()),
                 (QStringList{QStringLiteral("2019 - a.jpg"), QStringLiteral("2020 - b.txt")}));
        // The "identical" part appears only here; the plain flatten in flattenThenUndo ends its
        // status text after the errors.
        QCOMPARE(screen.view->statusBar()->statusText()->text(),
                 QStringLiteral("1 file(s) processed, 0 skipped, 0 error(s), 1 identical"));
    }

    // The test casts each number to LogType, so the rows hold only while the enum keeps these
    // values.
    void logColoursFollowTheLineType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("colour");
        QTest::newRow("info") << 0 << uint(Palette::textSecondary);
        QTest::newRow("success") << 1 << uint(Palette::successGreen);
        QTest::newRow("error") << 2 << uint(Palette::dangerRed);
        QTest::newRow("warning") << 3 << uint(Palette::accent);
    }

    void logColoursFollowTheLineType()
    {
        QFETCH(int, type);
        QFETCH(uint, colour);
        Screen screen(std::nullopt);
        // The text is the same for each row and begins with "Moved:", so a colour that differs
        // between rows can only come from the type.
        screen.state().addLog(quillmere::LogEntry("Moved: a line of the log", static_cast<quillmere::LogType>(type)));
        QListView* lines = screen.view->logPane()->lines();
        QTRY_VERIFY(lines->isVisible());
        QCOMPARE(LogLineDelegate::colourFor(type).rgba(), QRgb(colour));
        QVERIFY(showsColour(lines->viewport(), QRgb(colour)));
    }

    // The long line has a run of 400 letters with no space in it, so it can only fit the narrow
    // window by breaking inside a word. The rows are read by index, which relies on the log being
    // empty when the window opens.
    void longLogLinesWrap()
    {
        Screen screen(std::nullopt, {720, 560});
        const std::string longLine = "Moved: " + std::string(400, 'p') + ".txt";
        screen.state().addLog(quillmere::LogEntry(longLine, quillmere::LogType::success));
        screen.state().addLog(quillmere::LogEntry("short", quillmere::LogType::info));
        QListView* lines = screen.view->logPane()->lines();
        QTRY_VERIFY(lines->isVisible());
        const QRect first = lines->visualRect(lines->model()->index(0, 0));
        const QRect second = lines->visualRect(lines->model()->index(1, 0));
        QVERIFY2(first.height() >= 3 * LogLineDelegate::lineHeight, qPrintable(QString::number(first.height())));
        QCOMPARE(second.height(), LogLineDelegate::lineHeight);
        QVERIFY(first.width() <= lines->viewport()->width());
    }

    void logScrollBarOnlyWhileTheLinesOverflow()
    {
        Screen screen(std::nullopt);
        OutputLogPane* pane = screen.view->logPane();
        QListView* lines = pane->lines();
        QScrollBar* bar = lines->verticalScrollBar();
        // Long enough to wrap only if the bar's room were given to the text.
        const int wideText = lines->contentsRect().width() - 2 * LogLineDelegate::sidePadding;
        // One character's width is enough because the font is taken to be fixed-width: M is
        // measured, w is written. With 700 pixels of room and an advance of 7, the line gets 100 -
        // 1 = 99 characters and leaves 7 pixels free, too little to give up room for a bar without
        // wrapping.
        const qreal advance = QFontMetricsF(Fonts::mono(LogLineDelegate::fontSize)).horizontalAdvance(QLatin1Char('M'));
        const auto nearlyFull = static_cast<std::size_t>(wideText / advance) - 1;
        screen.state().addLog(quillmere::LogEntry(std::string(nearlyFull, 'w'), quillmere::LogType::info));
        screen.state().addLog(quillmere::LogEntry("Moved: a.txt", quillmere::LogType::success));
        screen.state().addLog(quillmere::LogEntry("Done", quillmere::LogType::info));
        QTRY_VERIFY(lines->isVisible());
        // Kept as the reference for the last check: the row must have this same height once the
        // bar is showing.
        const int firstHeight = lines->visualRect(lines->model()->index(0, 0)).height();

        // Three lines fit: no bar, the pane's ground all the way to its right edge.
        QCOMPARE(bar->maximum(), 0);
        QVERIFY(!bar->isVisible());
        // A point 6 pixels in from the right edge, halfway down, where a visible bar would cover
        // the pane's ground.
        const QPoint barSpot(pane->width() - 6, pane->height() / 2);
        QTRY_PIXEL(pane, barSpot, Palette::surface);

        // Sixty more rows of at least one line height each push the content past the pane's
        // height.
        for (int i = 0; i < 60; ++i) {
            screen.state().addLog(quillmere::LogEntry("Moved: more.txt", quillmere::LogType::info));
        }
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->maximum() > 0);
        // The bar showing does not rewrap the lines.
        QTRY_COMPARE(lines->visualRect(lines->model()->index(0, 0)).height(), firstHeight);
    }
};

// The generated main creates the application object before the test object, as widgets require.
// The .moc include after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(HomePageFlowTest)
#include "home_page_flow_test.moc"
