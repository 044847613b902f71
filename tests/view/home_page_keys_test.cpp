// The whole job by keyboard on the real window: where the first key goes, the shortcuts (choose
// a folder, run, undo, look at the log), a dialog that opens on its default action, and the keys
// going back to where they were when it closes.

#include "view_test_support.h"

#include "kit/app_dialog.h"
#include "kit/app_dialog_action.h"
#include "shell/dry_run_badge.h"
#include "view/action_row.h"
#include "view/elided_text.h"
#include "view/file_list_box.h"
#include "view/file_list_section.h"
#include "view/output_log_label_row.h"
#include "view/output_log_pane.h"
#include "view/source_section.h"
#include "view/source_zone.h"
#include "view/status_bar.h"

#include <QAccessible>
#include <QLabel>
#include <QListView>

using namespace viewtest;

class HomePageKeysTest : public QObject {
    Q_OBJECT

private:
    static bool activate(Screen& screen)
    {
        screen.window->activateWindow();
        return QTest::qWaitForWindowActive(screen.window.get());
    }

private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void firstKeyGoesWhereTheWorkStarts()
    {
        Screen empty(std::nullopt);
        QVERIFY(activate(empty));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(empty.view->sourceSection()->zone()));

        QTemporaryDir tree;
        writeFile(tree.path(), QStringLiteral("a/one.txt"));
        Screen chosen(tree.path());
        QVERIFY(activate(chosen));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chosen.view->actionRow()->mainButton()));
    }

    void wholeJobByKeyboard()
    {
        QTemporaryDir tree;
        writeFile(tree.path(), QStringLiteral("a/one.txt"), "1");
        writeFile(tree.path(), QStringLiteral("b/two.txt"), "2");
        Screen screen(std::nullopt);
        QVERIFY(activate(screen));
        QWidget* window = screen.window.get();

        // Ctrl+O: the folder picker.
        QString title;
        answerNextPicker(tree.path(), &title);
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(screen.state().fileCount(), 2);
        QVERIFY(activate(screen)); // back from the picker's own window, as the desktop does

        // In the list, Ctrl+Shift+A unticks every file shown and Ctrl+A ticks them again.
        QWidget* list = screen.view->fileListSection()->listBox()->findChild<QWidget*>(QStringLiteral("fileList"));
        QVERIFY(list != nullptr);
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(screen.state().selectedCount(), 0);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE(screen.state().selectedCount(), 2);

        // Ctrl+Return: the question, opened on its default action; Esc gives the keys back.
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        AppDialog* question = screen.waitForDialog();
        QVERIFY(question != nullptr);
        QTRY_VERIFY(question->actions().back()->hasFocus());
        QCOMPARE(question->actions().back()->text(), QStringLiteral("Continue"));
        QTest::keyClick(question->actions().back(), Qt::Key_Escape);
        QTRY_VERIFY(screen.noDialogOpen());
        QCOMPARE(QApplication::focusWidget(), before);
        QCOMPARE(filesUnder(tree.path()), (QStringList{"a/one.txt", "b/two.txt"}));

        // Again, and Enter runs it; the report's OK closes with Enter too.
        QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(screen.waitForDialog() && screen.waitForDialog()->actions().back()->hasFocus());
        QTest::keyClick(screen.waitForDialog()->actions().back(), Qt::Key_Return);
        QTRY_VERIFY(!screen.state().running() && screen.waitForDialog() &&
                    screen.waitForDialog()->actions().back()->text() == QStringLiteral("OK"));
        QTest::keyClick(screen.waitForDialog()->actions().back(), Qt::Key_Return);
        QTRY_VERIFY(screen.noDialogOpen());
        QCOMPARE(filesUnder(tree.path()), (QStringList{"one.txt", "two.txt"}));
        // The keys are back where they were before the run: on the main button, in an active window.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.view->actionRow()->mainButton()));
        QVERIFY(screen.window->isActiveWindow());

        // Ctrl+L: the log; Ctrl+Z: undo, confirmed with Enter.
        QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.view->logPane()->lines()));
        QTRY_VERIFY(screen.view->actionRow()->undoButton()->isInteractive());
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(screen.waitForDialog() && screen.waitForDialog()->actions().back()->hasFocus());
        QTest::keyClick(screen.waitForDialog()->actions().back(), Qt::Key_Return);
        QTRY_VERIFY(!screen.state().running() && screen.waitForDialog() &&
                    screen.waitForDialog()->message().startsWith(QStringLiteral("Undo complete")));
        QTest::keyClick(screen.waitForDialog()->actions().back(), Qt::Key_Return);
        QTRY_VERIFY(screen.noDialogOpen());
        QCOMPARE(filesUnder(tree.path()), (QStringList{"a/one.txt", "b/two.txt"}));
    }

    // The buttons that say "Clear" are told apart by what they clear, and the source zone names
    // the folder it holds, as a screen reader reads them.
    void buttonsAreNamedForWhatTheyDo()
    {
        QTemporaryDir tree;
        writeFile(tree.path(), QStringLiteral("Photos/a.jpg"));
        Screen screen(tree.path() + QStringLiteral("/Photos"));
        QTRY_COMPARE(screen.state().fileCount(), 1);
        screen.state().addLog(quillmere::LogEntry("a line", quillmere::LogType::info));
        const auto nameOf = [](QWidget* widget) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            return iface != nullptr ? iface->text(QAccessible::Name) : QString();
        };
        SourceZone* zone = screen.view->sourceSection()->zone();
        QCOMPARE(nameOf(zone), QStringLiteral("Choose source folder: Photos"));
        QCOMPARE(nameOf(zone->findChild<QWidget*>(QStringLiteral("clearFolder"))),
                 QStringLiteral("Clear source folder"));
        QCOMPARE(nameOf(screen.view->logLabelRow()->findChild<QWidget*>(QStringLiteral("clearLog"))),
                 QStringLiteral("Clear log"));
        screen.state().clearSource();
        QTRY_COMPARE(nameOf(zone), QStringLiteral("Choose source folder"));
        // Radio choices tell their group.
        QAccessibleInterface* skip =
            QAccessible::queryAccessibleInterface(screen.window->findChild<QWidget*>(QStringLiteral("conflictSkip")));
        QVERIFY(skip != nullptr);
        QCOMPARE(skip->text(QAccessible::Description), QStringLiteral("When names clash"));
    }

    // What a screen reader is told each part is: the window a frame, texts static text, the
    // status a status bar, dialogs modal (a report an alert), and icon glyphs nothing at all.
    void rolesAsAReaderExpects()
    {
        QTemporaryDir tree;
        writeFile(tree.path(), QStringLiteral("Photos/a.jpg"));
        Screen screen(tree.path() + QStringLiteral("/Photos"));
        QTRY_COMPARE(screen.state().fileCount(), 1);
        screen.state().setDryRun(true);
        const auto iface = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };
        QCOMPARE(iface(screen.window.get())->role(), QAccessible::Window);
        QCOMPARE(iface(screen.window.get())->text(QAccessible::Name), QStringLiteral("Quillmere"));

        StatusBar* status = screen.view->statusBar();
        QCOMPARE(iface(status)->role(), QAccessible::StatusBar);
        QCOMPARE(iface(status)->text(QAccessible::Name), screen.state().statusText());
        QCOMPARE(iface(status->statusText())->role(), QAccessible::StaticText);
        QCOMPARE(iface(status->statusText())->text(QAccessible::Name), screen.state().statusText());

        auto* badge = screen.window->findChild<DryRunBadge*>();
        QVERIFY(badge != nullptr);
        QCOMPARE(iface(badge)->role(), QAccessible::StaticText);
        QCOMPARE(iface(badge)->text(QAccessible::Name), DryRunBadge::shownText());

        // Every glyph label is left out of what is read; no name in the tree is a private-use character.
        int glyphs = 0;
        for (QLabel* label : screen.window->findChildren<QLabel*>()) {
            const QString text = label->text();
            if (text.size() == 1 && text.at(0).category() == QChar::Other_PrivateUse) {
                ++glyphs;
                QVERIFY(iface(label)->state().invisible);
                QCOMPARE(iface(label)->text(QAccessible::Name), QString());
            }
        }
        QVERIFY(glyphs >= 2);

        // A log line reads as its text; its one action chooses it for copying, as a click does.
        screen.state().addLog(quillmere::LogEntry("a line", quillmere::LogType::info));
        QAccessibleInterface* log = iface(screen.view->logPane()->lines());
        QTRY_COMPARE(log->childCount(), 1);
        QAccessibleInterface* line = log->child(0);
        QCOMPARE(line->text(QAccessible::Name), QStringLiteral("a line"));
        QVERIFY(line->actionInterface() != nullptr);
        QCOMPARE(line->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
        line->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(screen.view->logPane()->lines()->selectionModel()->isSelected(
            screen.view->logPane()->lines()->model()->index(0, 0)));

        // A question is a modal dialog; a report with one action an alert.
        screen.state().setDryRun(false);
        screen.window->activateWindow();
        screen.state().selectNoneVisible();
        screen.state().startFlatten(); // nothing ticked: a report
        AppDialog* report = screen.waitForDialog();
        QVERIFY(report != nullptr);
        QCOMPARE(iface(report)->role(), QAccessible::AlertMessage);
        // Each dialog is titled by what it is about, and named so.
        QCOMPARE(report->titleText(), QStringLiteral("No files selected"));
        QCOMPARE(iface(report)->text(QAccessible::Name), report->titleText());
        // What lies beneath it is not showing to a reader while it is open.
        QVERIFY(iface(screen.view)->state().invisible);
        QVERIFY(iface(screen.window->header())->state().invisible);
        QVERIFY(iface(report)->state().modal);
        QCOMPARE(iface(report)->text(QAccessible::Description), report->message());
        report->done();
        QTRY_VERIFY(screen.noDialogOpen());
        QVERIFY(!iface(screen.view)->state().invisible);
        screen.state().selectAllVisible();
        screen.state().startFlatten();
        AppDialog* question = screen.waitForDialog();
        QVERIFY(question != nullptr);
        QCOMPARE(iface(question)->role(), QAccessible::Dialog);
        QCOMPARE(question->titleText(), QStringLiteral("Confirm flatten"));
        QVERIFY(iface(question)->state().modal);
        screen.answer(QStringLiteral("Cancel"));
    }
};

QTEST_MAIN(HomePageKeysTest)
#include "home_page_keys_test.moc"
