// Pointer, keyboard and drag-and-drop input on the real window: ticking rows, the filter box and
// pills, folders dropped anywhere on the window, the source zone's picker, Tab order, Enter on
// the main button and Ctrl+F, and none of it reaching the window while a dialog is open.

#include "view_test_support.h"

#include "kit/buy_coffee_button.h"
#include "kit/category_pill.h"
#include "kit/checkbox_mode_tile.h"
#include "kit/file_list_view.h"
#include "kit/kit_button.h"
#include "kit/quick_link.h"
#include "kit/text_icon_button.h"
#include "shell/header_bar.h"
#include "shell/home_page_widget_host.h"
#include "theme/palette.h"
#include "view/action_row.h"
#include "view/dest_row.h"
#include "view/file_list_box.h"
#include "view/file_list_section.h"
#include "view/filter_box.h"
#include "view/folder_chip.h"
#include "view/icon_button.h"
#include "view/options_section.h"
#include "view/output_log_pane.h"
#include "view/source_section.h"
#include "view/source_zone.h"
#include "view/status_bar.h"
#include "view/visible_files_model.h"

#include "quillmere/categories.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>

using namespace viewtest;
using quillmere::Category;

namespace {

// Five files chosen for the counts the tests rely on: two images, two documents and one file of
// unknown type, with no video, audio or archive. Adding or renaming a file here changes the
// expected "5 / 5", the two rows under "Docs", the one under "Others" and the single match for
// "re".
void makeTree(const QString& root)
{
    writeFile(root, QStringLiteral("pics/a.jpg"));
    writeFile(root, QStringLiteral("pics/b.png"));
    writeFile(root, QStringLiteral("docs/report.pdf"));
    writeFile(root, QStringLiteral("docs/notes.txt"));
    writeFile(root, QStringLiteral("other.xyz"));
}

// The returned object has no parent, so the caller owns it. It must outlive each event built from
// it, because drag and drop events hold just the pointer; the tests keep it in a unique_ptr for
// the whole function.
QMimeData* urlsOf(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

/// Drags `data` onto the window at `pos` and drops it there, as the desktop does; returns
/// whether the window accepted the drag.
bool dropOn(QWidget* window, QPoint pos, const QMimeData* data)
{
    // `pos` is in the window's own coordinates, since the events go straight to the window and not
    // through a child widget.
    QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    // The drop is sent even when the enter was refused, so a test that expects a refusal also
    // proves that a bare drop changes nothing.
    QDropEvent drop(QPointF(pos), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return enter.isAccepted();
}

/// Ctrl+F, then `text` typed, each key sent where the keyboard sends it: to the focus widget.
void findAndType(const QString& text)
{
    // A failed QVERIFY returns from this helper but not from the test that called it, which then
    // goes on to its own checks.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
    // Read the focus again: Ctrl+F may have moved it to the filter field, or left it in an open
    // dialog, and the text has to go wherever it is now.
    focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClicks(focus, text);
}

/// The tallest unbroken vertical run of pixels near `colour` in the widget as drawn now.
int tallestRun(QWidget* widget, QRgb colour)
{
    // Grabbing paints the widget at this moment, so a blinking cursor is in the picture in one
    // phase and absent in the other; callers have to poll or sample repeatedly.
    const QImage image = widget->grab().toImage();
    int tallest = 0;
    for (int x = 0; x < image.width(); ++x) {
        // The run starts at zero for each column, so matching pixels at the foot of one column
        // never join those at the top of the next.
        int run = 0;
        for (int y = 0; y < image.height(); ++y) {
            // The alpha bits are forced to opaque so that just the colour is compared, with a
            // tolerance of 6. One pixel off the colour ends the run: a column with 3 matches, a
            // gap and 5 matches counts as 5.
            run = testsupport::near(image.pixel(x, y) | 0xFF000000u, colour, 6) ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
    }
    return tallest;
}

/// Whether the keyboard focus is on `dialog` or one of its actions.
bool focusIn(AppDialog* dialog)
{
    // With no focus widget at all the answer is false, since a null widget is neither the dialog
    // nor inside it.
    QWidget* focus = QApplication::focusWidget();
    return focus == dialog || dialog->isAncestorOf(focus);
}

/// The colour of the source zone's frame, in the middle of its top edge.
QRgb zoneFrame(SourceZone* zone)
{
    // The frame is drawn inset by the focus margin, so a sample at y = 0 would miss it; half the
    // width keeps clear of the corners.
    return testsupport::pixelAt(zone, QPoint(zone->width() / 2, KitButton::focusMargin));
}

} // namespace

// Each test slot builds its own folders and its own Screen, so no slot depends on another. The
// temporary folders are declared before the Screen and so are removed after it is gone. QTRY_
// checks wait for what arrives later, such as a scan or a repaint; plain checks demand that the
// change is there as soon as the event returns.
class HomePageInputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once, before the first test.
    void initTestCase() { testsupport::setUpApplication(); }

    // The steps build on one another: the row ticked out at the start stays so through every
    // filter and pill, until the "All" link near the end ticks it again.
    void tickAndFilter()
    {
        QTemporaryDir tree;
        makeTree(tree.path());
        Screen screen(tree.path());
        FileListSection* files = screen.view->fileListSection();
        FileListView* list = files->listBox()->listView();
        QLabel* count = files->countLabel();
        // The scan finishes some time after the window is built, so the count is polled; a fresh
        // scan leaves every file ticked.
        QTRY_COMPARE(count->text(), QStringLiteral("5 / 5 selected"));
        QTRY_COMPARE(list->model()->rowCount(), 5);
        QCOMPARE(files->listBox()->targetHeight(), FileListBox::heightFor(5));

        // A click on a row ticks it out; the model is not reset for a tick.
        const int resets = files->listBox()->model()->resetCount();
        // visualRect answers in viewport coordinates, so the click below goes to the viewport and
        // not to the list itself.
        const QRect firstRow = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow.center());
        QCOMPARE(count->text(), QStringLiteral("4 / 5 selected"));
        QVERIFY(!screen.state().visibleSelected(0));
        QCOMPARE(files->listBox()->model()->resetCount(), resets);
        // The main button's number follows the ticks at once, without waiting for a timer.
        QCOMPARE(screen.view->actionRow()->mainButton()->text(), QStringLiteral("Flatten Selected (4)"));

        // Typing filters; the clear mark shows from the first character.
        QLineEdit* field = files->filterBox()->field();
        QCOMPARE(field->placeholderText(), QStringLiteral("Filter files by name…"));
        QVERIFY(!files->filterBox()->clearButton()->isVisible());
        QTest::keyClicks(field, QStringLiteral("re"));
        QCOMPARE(screen.state().filterQuery(), QStringLiteral("re"));
        QVERIFY(files->filterBox()->clearButton()->isVisible());
        // Of the five names just "report.pdf" contains "re".
        QCOMPARE(list->model()->rowCount(), 1);
        // Both numbers count the rows that pass the filter, not the whole folder: one match, still
        // ticked, gives "1 / 1" although four of five are ticked overall.
        QCOMPARE(count->text(), QStringLiteral("1 / 1 selected"));
        // Polled because the box may reach its new height after the key events have returned.
        QTRY_COMPARE(files->listBox()->height(), 65);
        // Added to what is already typed, so the query is now "rezzz", which no file matches.
        QTest::keyClicks(field, QStringLiteral("zzz"));
        QVERIFY(!count->isVisible());
        QVERIFY(files->linkGroup()->isVisible());
        QCOMPARE(files->listBox()->messageLabel()->text(), QStringLiteral("No matching files found"));
        QTRY_COMPARE(files->listBox()->height(), 60);
        click(files->filterBox()->clearButton());
        QCOMPARE(field->text(), QString());
        QCOMPARE(screen.state().filterQuery(), QString());
        QVERIFY(!files->filterBox()->clearButton()->isVisible());
        // The tick taken out before filtering is remembered: all five rows are back, but four are
        // ticked.
        QCOMPARE(count->text(), QStringLiteral("4 / 5 selected"));

        // Pills: "Docs" shows the documents, "Others" what no other pill takes.
        QStringList labels;
        for (CategoryPill* pill : files->pills()) {
            labels.append(pill->text());
        }
        QCOMPARE(labels, FileListSection::pillLabels());
        QCOMPARE(labels, (QStringList{QStringLiteral("All"), QStringLiteral("Images"), QStringLiteral("Videos"),
                                      QStringLiteral("Docs"), QStringLiteral("Audio"), QStringLiteral("Archives"),
                                      QStringLiteral("Others")}));
        // Each pill stands for its category, "All" for none.
        const std::array<std::optional<Category>, 7> categories{
            std::nullopt,    Category::images,   Category::videos, Category::documents,
            Category::audio, Category::archives, Category::others};
        // The category at index i belongs to the pill at index i, so clicking pill 3, "Docs", must
        // set documents. The two lists have to keep the same order.
        for (std::size_t i = 0; i < categories.size(); ++i) {
            click(files->pills()[i]);
            QVERIFY(screen.state().categoryFilter() == categories[i]);
        }
        // The loop ended on "Others"; going back to "All" makes the next click start from the full
        // list.
        click(files->pills()[0]);
        click(files->pills()[3]);
        QVERIFY(files->pills()[3]->isSelected());
        QVERIFY(!files->pills()[0]->isSelected());
        // The two documents are report.pdf and notes.txt.
        QCOMPARE(list->model()->rowCount(), 2);
        // The tree holds no video, so an empty category must show the same message as a text
        // filter without a match.
        click(files->pills()[2]);
        QCOMPARE(files->listBox()->messageLabel()->text(), QStringLiteral("No matching files found"));
        QVERIFY(!count->isVisible());
        click(files->pills()[6]);
        QCOMPARE(list->model()->rowCount(), 1);
        // The tooltip holds a path; the part after its last slash is the file name.
        QCOMPARE(list->model()->index(0, 0).data(Qt::ToolTipRole).toString().section(QLatin1Char('/'), -1),
                 QStringLiteral("other.xyz"));
        click(files->pills()[0]);
        QCOMPARE(list->model()->rowCount(), 5);

        // Ticks the one row that was clicked out at the start, taking the count from 4 to 5.
        click(files->allLink());
        QCOMPARE(count->text(), QStringLiteral("5 / 5 selected"));
    }

    void filterCursorIsAccent()
    {
        QTemporaryDir tree;
        makeTree(tree.path());
        Screen screen(tree.path());
        QTRY_COMPARE(screen.view->fileListSection()->countLabel()->text(), QStringLiteral("5 / 5 selected"));
        findAndType(QStringLiteral("re"));
        QLineEdit* field = screen.view->fileListSection()->filterBox()->field();
        QVERIFY(field->hasFocus());
        // The cursor is a full-height accent bar (it blinks: wait for it); the text keeps its colour.
        const int cursorHeight = field->fontMetrics().ascent();
        // The font's ascent is the least height that counts as a cursor, so a few stray accent
        // pixels do not pass for one.
        QTRY_VERIFY(tallestRun(field, Palette::accent) >= cursorHeight);
        QVERIFY(tallestRun(field, Palette::textPrimary) > 0);
        // Qt's own cursor, the ground inverted to a light grey, shows in neither blink phase.
        const QRgb inverted = ~Palette::surface | 0xFF000000u;
        // 24 samples 50 ms apart cover at least 1.2 seconds, longer than Qt's default flash time
        // of one second, so both the shown and the hidden phase are looked at.
        for (int i = 0; i < 24; ++i) {
            QVERIFY(tallestRun(field, inverted) < cursorHeight);
            QTest::qWait(50);
        }
    }

    void dropsAnywhereOnTheWindow()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        makeTree(first.path());
        // One file here against five in the first folder, so the file count alone tells which
        // folder was scanned.
        writeFile(second.path(), QStringLiteral("x/only.txt"));
        Screen screen(first.path());
        HomePage* window = screen.window.get();
        SourceZone* zone = screen.view->sourceSection()->zone();
        QTRY_COMPARE(screen.state().fileCount(), 5);
        // The frame expected while a folder is chosen: the accent at 45% opacity laid over the
        // surface colour.
        const QRgb chosen = testsupport::over(Palette::withOpacity(Palette::accent, 0.45), Palette::surface);
        QTRY_VERIFY(testsupport::near(zoneFrame(zone), chosen));

        // A drag over the status bar lights up the source zone.
        std::unique_ptr<QMimeData> data(urlsOf({second.path()}));
        // The status bar's point is mapped into window coordinates because the window itself
        // receives the drag.
        const QPoint overStatus = screen.view->statusBar()->mapTo(window, QPoint(40, 10));
        QDragEnterEvent enter(overStatus, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(screen.state().dragHovering());
        QTRY_VERIFY2(testsupport::near(zoneFrame(zone), Palette::accent),
                     qPrintable(testsupport::hex(zoneFrame(zone))));
        QVERIFY(zone->targetFill() == Palette::color(Palette::accentTint));
        QDragLeaveEvent leave;
        QApplication::sendEvent(window, &leave);
        QVERIFY(!screen.state().dragHovering());
        // The drag left without a drop, so the first folder is still the source and the frame
        // returns to its chosen colour.
        QTRY_VERIFY(testsupport::near(zoneFrame(zone), chosen));

        // A drop over the header takes the folder as the source.
        const QPoint overHeader = window->header()->geometry().center();
        QDragEnterEvent enterAgain(overHeader, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enterAgain);
        QDropEvent drop(QPointF(overHeader), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        // The drop has to end the hover by itself, as no leave event follows it.
        QVERIFY(!screen.state().dragHovering());
        QCOMPARE(screen.state().sourcePath(), std::optional<QString>(second.path()));
        // The path changes within the drop event, but the new count has to wait for the scan.
        QTRY_COMPARE(screen.state().fileCount(), 1);
        QCOMPARE(zone->chip()->nameText(), FolderChip::displayName(second.path()));
        QCOMPARE(zone->chip()->pathText(), second.path());

        // A dropped file is refused with a message.
        std::unique_ptr<QMimeData> fileData(urlsOf({second.path() + QStringLiteral("/x/only.txt")}));
        QDragEnterEvent fileEnter(overHeader, Qt::CopyAction, fileData.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &fileEnter);
        QDropEvent fileDrop(QPointF(overHeader), Qt::CopyAction, fileData.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &fileDrop);
        QCOMPARE(screen.answer(QStringLiteral("OK")), QStringLiteral("Please drop a folder, not a file."));
        // The refused file leaves the source alone; its parent folder is not taken in its place.
        QCOMPARE(screen.state().sourcePath(), std::optional<QString>(second.path()));

        // "Clear" forgets the source only.
        click(zone->chip()->clearButton());
        QVERIFY(!screen.state().sourcePath());
        QTRY_VERIFY(screen.noDialogOpen());
        QVERIFY(zone->emptyContent()->isVisible());
        QCOMPARE(screen.view->fileListSection()->listBox()->messageLabel()->text(),
                 QStringLiteral("Select a folder to see its files"));
    }

    void sourceZoneOpensThePicker()
    {
        QTemporaryDir tree;
        makeTree(tree.path());
        // Starts with no source folder, so the zone shows its empty state and a click on it asks
        // for one.
        Screen screen(std::nullopt);
        SourceZone* zone = screen.view->sourceSection()->zone();
        QCOMPARE(zone->cursor().shape(), Qt::PointingHandCursor);
        QString title;
        // Set up before the click, so that the answer is ready when the picker opens. The title is
        // filled in through the pointer at that time, which is why it is read after the source has
        // appeared.
        answerNextPicker(tree.path(), &title);
        click(zone);
        QTRY_VERIFY(screen.state().sourcePath().has_value());
        QCOMPARE(title, QStringLiteral("Select source folder to flatten"));
        QTRY_COMPARE(screen.state().fileCount(), 5);
        QVERIFY(zone->chip()->isVisible());
    }

    // What the dialog announces is what must run, even if keys and a drop arrive behind it between
    // the question and "Continue".
    void runIsWhatTheConfirmationSaid()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        makeTree(first.path());
        // Thirteen files differ from both the 4 ticked and the 5 in the first folder, so a run
        // over the wrong folder could not report the expected number.
        for (int i = 1; i <= 13; ++i) {
            writeFile(second.path(), QStringLiteral("x/f%1.txt").arg(i));
        }
        const QStringList secondFiles = filesUnder(second.path());
        Screen screen(first.path());
        HomePage* window = screen.window.get();
        FileListSection* files = screen.view->fileListSection();
        FileListView* list = files->listBox()->listView();
        QTRY_COMPARE(list->model()->rowCount(), 5);
        // findAndType sends keys to the application's focus widget, which exists just while one of
        // its windows is active.
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());

        // Four of five ticked; the one ticked out stays where it is, the others come to the top.
        const FileItem left = screen.state().visibleFile(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QCOMPARE(screen.state().selectedCount(), 4);
        // The file left out keeps its folder, as in "pics/a.jpg", while the moved ones are listed
        // by name alone, as in "b.png". A file already at the top has an empty relativeDir and
        // gets no slash.
        QStringList expected{left.relativeDir.isEmpty() ? left.name : left.relativeDir + QLatin1Char('/') + left.name};
        for (int i = 1; i < 5; ++i) {
            expected.append(screen.state().visibleFile(i).name);
        }
        // Sorted because the comparison with filesUnder below is by position.
        expected.sort();

        click(screen.view->actionRow()->mainButton());
        AppDialog* dialog = screen.waitForDialog();
        QVERIFY(dialog != nullptr);
        // Kept as a string so the text can be compared again when "Continue" is pressed: nothing
        // done behind the dialog may alter it.
        const QString question = dialog->message();
        QVERIFY2(question.startsWith(QStringLiteral("4 file(s) will be moved into: the same folder\n")),
                 qPrintable(question));

        // Behind the dialog: Ctrl+F and a filter typed, then another folder dropped on the list.
        findAndType(QStringLiteral("report"));
        std::unique_ptr<QMimeData> data(urlsOf({second.path()}));
        // The result is checked at the end, after the files on disk have been compared.
        const bool accepted = dropOn(window, list->mapTo(window, list->rect().center()), data.get());
        // A drop that got through would start a scan; waiting for it lets the wrong folder take
        // full effect before the run, where the checks below would show it.
        QTRY_VERIFY(!screen.state().scanning());

        QCOMPARE(screen.answer(QStringLiteral("Continue")), question);
        // This second dialog is the report that follows the run, so its count is of files really
        // processed.
        QVERIFY(screen.answer(QStringLiteral("OK"))
                    .startsWith(QStringLiteral("Operation Finished\n\n4 file(s) processed.")));
        QTRY_VERIFY(screen.noDialogOpen());
        QCOMPARE(filesUnder(first.path()), expected);
        QCOMPARE(filesUnder(second.path()), secondFiles);
        QVERIFY(!accepted);
        QVERIFY(!screen.state().dragHovering());
        QCOMPARE(screen.state().sourcePath(), std::optional<QString>(first.path()));
        QCOMPARE(files->filterBox()->field()->text(), QString());
        QCOMPARE(screen.state().filterQuery(), QString());
    }

    // Two dialogs are stacked to show that closing the upper one gives the input to the lower one,
    // not to the window beneath both.
    void dialogsTakeTheWindowsInputUntilTheLastCloses()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        makeTree(first.path());
        writeFile(second.path(), QStringLiteral("x/only.txt"));
        Screen screen(first.path());
        HomePage* window = screen.window.get();
        QLineEdit* field = screen.view->fileListSection()->filterBox()->field();
        const QPoint overStatus = screen.view->statusBar()->mapTo(window, QPoint(40, 10));
        std::unique_ptr<QMimeData> data(urlsOf({second.path()}));
        QTRY_COMPARE(screen.state().fileCount(), 5);
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());

        // The donation dialog, and a message shown over it that is closed first.
        click(window->header()->buyCoffeeButton());
        AppDialog* donation = screen.waitForDialog();
        QVERIFY(donation != nullptr);
        screen.window->host().alert(QStringLiteral("A title"), QStringLiteral("A message over it"), {});
        // Dialogs are direct children of the window, and the one opened last stands last in the
        // child list.
        const auto dialogs = window->findChildren<AppDialog*>(QString(), Qt::FindDirectChildrenOnly);
        AppDialog* message = dialogs.last();
        QVERIFY(message != donation);
        QVERIFY(focusIn(message));
        click(message->actions().front());
        QTRY_VERIFY(message->isClosed());
        // Focus has to land in the dialog that is still open; in the window, the keys typed next
        // would reach the filter.
        QVERIFY(focusIn(donation));

        findAndType(QStringLiteral("pdf"));
        QVERIFY(focusIn(donation));
        // Both the enter and the drop are sent here, so the unchanged source below covers the drop
        // as well as the refused drag.
        QVERIFY(!dropOn(window, overStatus, data.get()));
        QVERIFY(!screen.state().dragHovering());
        QCOMPARE(screen.state().sourcePath(), std::optional<QString>(first.path()));
        QCOMPARE(field->text(), QString());
        QCOMPARE(screen.state().filterQuery(), QString());

        // Closed: the window takes keys and drops again.
        screen.answer(QStringLiteral("Close"));
        QTRY_VERIFY(screen.noDialogOpen());
        // Sent to the window itself, so the shortcut is tested without depending on where focus
        // went when the dialog closed.
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(dropOn(window, overStatus, data.get()));
        QCOMPARE(screen.state().sourcePath(), std::optional<QString>(second.path()));
    }

    void keyboard()
    {
        QTemporaryDir tree;
        makeTree(tree.path());
        Screen screen(tree.path());
        HomePageView* view = screen.view;
        QTRY_COMPARE(screen.state().fileCount(), 5);
        // Focus and Tab work in an active window, so every step below depends on this.
        screen.window->activateWindow();
        QTRY_VERIFY(screen.window->isActiveWindow());

        // Ctrl+F puts the cursor in the filter box.
        QTest::keyClick(screen.window.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(view->fileListSection()->filterBox()->field()->hasFocus());

        // Tab goes through the controls in reading order.
        SourceZone* zone = view->sourceSection()->zone();
        // The walk starts on the source zone, so the expected list begins with the control after
        // it.
        zone->setFocus(Qt::TabFocusReason);
        const std::vector<QWidget*> expected{
            zone->chip()->clearButton(),
            view->sourceSection()->destRow()->setDifferentButton(),
            view->fileListSection()->allLink(),
            view->fileListSection()->noneLink(),
            view->fileListSection()->filterBox()->field(),
            view->fileListSection()->pills()[0],
        };
        // Each Tab goes to whichever widget holds the focus now, so one wrong stop fails at that
        // step and names the place.
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // The list above ended on pill 0; six more Tabs pass pills 1 to 6, and the next one leaves
        // the pills for the file list.
        for (int i = 1; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->fileListSection()->listBox()->listView());
        // One stop for each group of choices (its chosen tile), one for each option shown, then the
        // main button.
        for (int i = 0; i < 7; ++i) {
            // Six stops lie between the file list and the main button, so the seventh Tab lands on
            // the button. Adding or hiding an option changes this number.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        AppButton* main = view->actionRow()->mainButton();
        QCOMPARE(QApplication::focusWidget(), main);

        // Within a group the arrow keys choose, as in any group of radio buttons.
        OptionsSection* options = view->optionsSection();
        options->autoRenameTile()->setFocus(Qt::TabFocusReason);
        // One arrow key both moves the focus and changes the choice; no Space or Enter is needed.
        QTest::keyClick(options->autoRenameTile(), Qt::Key_Right);
        QTRY_VERIFY(screen.state().conflictStrategy() == quillmere::ConflictStrategy::skip);
        QCOMPARE(QApplication::focusWidget(), options->skipTile());
        QVERIFY(options->skipTile()->isSelected() && !options->autoRenameTile()->isSelected());
        main->setFocus(Qt::TabFocusReason);

        // Enter on the focused main button asks for the confirmation.
        QTest::keyClick(main, Qt::Key_Return);
        // Cancelled, so the test ends without moving a file; finding the button also proves that
        // Enter opened the question.
        screen.answer(QStringLiteral("Cancel"));
        QTRY_VERIFY(screen.noDialogOpen());
    }
};

// Generates main() with a QApplication. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(HomePageInputTest)
#include "home_page_input_test.moc"
