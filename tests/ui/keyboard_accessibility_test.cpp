// Keyboard use (Tab focus with a visible ring, Space/Enter) and what assistive technology sees.

#include "kit/app_button.h"
#include "kit/category_pill.h"
#include "kit/checkbox_mode_tile.h"
#include "kit/checkbox_option_tile.h"
#include "kit/file_list_view.h"
#include "kit/file_row_list_model.h"
#include "kit/quick_link.h"
#include "theme/icons.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QSignalSpy>

using namespace quillmere::ui;
using testsupport::pixelAt;

// Drives controls by simulated keys in shown windows, then asks Qt's accessibility interface what
// it reports about them. The focus tests first wait for the window to become active, because a
// widget has keyboard focus only in an active window. Results are read from click counters, model
// state and single pixels of the focus ring. The accessibility test is table-driven: each row
// picks a control, and the same checks run on its role, name, state and action.
class KeyboardAccessibilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void tabReachesEnabledControlsOnlyAndShowsTheRing()
    {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        // Each control adds a different amount, so the total tells who was clicked: 1 for the
        // first button, 100 for the disabled one, 10 for the tile.
        int taps = 0;
        auto* first = new AppButton(QStringLiteral("First"), Icons::play);
        auto* disabled = new AppButton(QStringLiteral("Off"), Icons::undo);
        disabled->setInteractive(false);
        auto* tile = new CheckboxOptionTile(QStringLiteral("Dry run"), false);
        QObject::connect(first, &QAbstractButton::clicked, [&taps] { ++taps; });
        QObject::connect(disabled, &QAbstractButton::clicked, [&taps] { taps += 100; });
        QObject::connect(tile, &QAbstractButton::clicked, [&taps] { taps += 10; });
        layout->addWidget(first);
        layout->addWidget(disabled);
        layout->addWidget(tile);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Focus a window takes on activation or a click leaves no ring.
        first->setFocus(Qt::MouseFocusReason);
        QVERIFY(!first->showsFocusRing());
        // The ring: a light outer pixel against the page, a dark inner one against the fill.
        const QPoint ringPoint(0, first->height() / 2);
        const QPoint innerPoint(1, first->height() / 2);
        // The same point is sampled before and after tabbing, so a later match must come from the
        // ring and not from the button's usual look.
        QVERIFY(pixelAt(first, ringPoint) != Palette::textPrimary);

        QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_VERIFY(tile->hasFocus()); // the disabled button is skipped
        // Going back must skip the disabled button as well. This time focus arrives by keyboard,
        // which is what brings up the ring.
        QTest::keyClick(&window, Qt::Key_Backtab);
        QTRY_VERIFY(first->hasFocus());
        QVERIFY(first->showsFocusRing());
        QVERIFY(testsupport::near(pixelAt(first, ringPoint), Palette::textPrimary, 12));
        QVERIFY(testsupport::near(pixelAt(first, innerPoint), Palette::background, 12));

        QTest::keyClick(first, Qt::Key_Space);
        QCOMPARE(taps, 1);
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(taps, 2);
        QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_VERIFY(tile->hasFocus());
        // Key_Enter is the keypad's key, distinct from Key_Return above. The total goes from 2 to
        // 12, which also shows that the disabled button never added its 100.
        QTest::keyClick(tile, Qt::Key_Enter);
        QCOMPARE(taps, 12);
        QVERIFY(!first->showsFocusRing());
    }

    void fileListTogglesTheCurrentRowFromTheKeyboard()
    {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* view = new FileListView;
        FileRowListModel model;
        model.setRows({{QStringLiteral("a.txt"), QString(), 1, false}, {QStringLiteral("b.txt"), QString(), 2, false}});
        view->setModel(&model);
        // Keys reach the model through the same tap callback as mouse clicks; without it nothing
        // here would toggle a row.
        view->setOnRowTap([&model](int row) { model.toggle(row); });
        layout->addWidget(view);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->setFocus(Qt::TabFocusReason);
        // One Down has to lead to row 1. Space then selects it and Return clears it again, while
        // row 0 must stay untouched.
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(model.fileRow(1).selected);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!model.fileRow(1).selected);
        QVERIFY(!model.fileRow(0).selected);
        // The model is declared after the window, so it is destroyed first. Detaching it here
        // keeps the view from outliving a model it still uses.
        view->setModel(nullptr);
    }

    void accessibleRolesNamesAndStates_data()
    {
        // The number selects a case in the test's switch, so the rows and the cases must be
        // changed together. Roles travel as plain int and are cast back only for comparison.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("button") << 0 << int(QAccessible::Button) << QStringLiteral("Flatten All (3)") << false << false;
        QTest::newRow("disabled button") << 1 << int(QAccessible::Button) << QStringLiteral("Undo Last") << false
                                         << true;
        // A link reports itself as a button because activating it runs an action.
        QTest::newRow("link") << 2 << int(QAccessible::Button) << QStringLiteral("None") << false << false;
        QTest::newRow("mode tile") << 3 << int(QAccessible::RadioButton) << QStringLiteral("Move") << true << false;
        QTest::newRow("disabled option tile")
            << 4 << int(QAccessible::CheckBox) << QStringLiteral("Dry run") << true << true;
        QTest::newRow("pill") << 5 << int(QAccessible::RadioButton) << QStringLiteral("Images") << false << false;
    }

    void accessibleRolesNamesAndStates()
    {
        QFETCH(int, kind);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(bool, checked);
        QFETCH(bool, disabled);
        // The control has no parent widget, so this pointer owns it and deletes it after each row.
        std::unique_ptr<KitButton> control;
        switch (kind) {
        case 0:
            control = std::make_unique<AppButton>(name, Icons::flatten, AppButton::Style::primary);
            break;
        case 1:
            control = std::make_unique<AppButton>(name, Icons::undo);
            break;
        case 2:
            control = std::make_unique<QuickLink>(name);
            break;
        case 3:
            // The starting checked state is fixed per case and not taken from the row, so it must
            // agree with the row's checked column: true for kinds 3 and 4, false for the pill.
            control = std::make_unique<CheckboxModeTile>(name, true);
            break;
        case 4:
            control = std::make_unique<CheckboxOptionTile>(name, true);
            break;
        default:
            control = std::make_unique<CategoryPill>(name, false);
            break;
        }
        control->setInteractive(!disabled);
        QSignalSpy clicks(control.get(), &QAbstractButton::clicked);
        control->show();
        // Qt owns the returned interface, so it is not deleted here.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control.get());
        QVERIFY(iface != nullptr);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(bool(iface->state().checked), checked);
        QCOMPARE(bool(iface->state().disabled), disabled);

        QAccessibleActionInterface* actions = iface->actionInterface();
        QVERIFY(actions != nullptr);
        const QStringList names = actions->actionNames();
        // Plain buttons offer a press action, while radio buttons and check boxes offer a toggle.
        const QString press = role == QAccessible::Button ? QAccessibleActionInterface::pressAction()
                                                          : QAccessibleActionInterface::toggleAction();
        QCOMPARE(names.contains(press), !disabled);
        // The action is invoked even on a disabled control, which must neither list it nor react:
        // the spy then counts 0 clicks, otherwise exactly 1.
        actions->doAction(press);
        QCOMPARE(clicks.count(), disabled ? 0 : 1);
    }
};

QTEST_MAIN(KeyboardAccessibilityTest)
#include "keyboard_accessibility_test.moc"
