// AppDialog: values, backdrop and keyboard dismissal, layout, and the donation dialog.

#include "kit/app_dialog.h"
#include "kit/app_dialog_action.h"
#include "kit/buy_coffee_button.h"
#include "kit/launch_url.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace quillmere::ui;

namespace {

/// Runs `step` on the dialog open over `window` as soon as the event loop turns, with a
/// watchdog that closes it so a failing test cannot hang.
void whenOpen(QWidget* window, std::function<void(AppDialog*)> step)
{
    // The zero timer waits for the event loop, so whenOpen must be called before the exec() or
    // confirm() that blocks; the loop run by that call then fires the step. `step` is copied
    // because it runs after this function has returned, and using `window` as context drops the
    // timer if the window goes first.
    QTimer::singleShot(0, window, [window, step] {
        auto* dialog = window->findChild<AppDialog*>();
        QVERIFY(dialog != nullptr);
        // The step may close the dialog long before the five seconds are over. The QPointer turns
        // null when the dialog is deleted, and the timer has the dialog as its context, so a late
        // watchdog touches nothing.
        QPointer<AppDialog> guard(dialog);
        QTimer::singleShot(5000, dialog, [guard] {
            if (guard) {
                guard->done();
            }
        });
        step(dialog);
    });
}

// Finds the first action whose text matches exactly, or gives null when there is none.
AppDialogAction* actionLabelled(AppDialog* dialog, const QString& label)
{
    for (AppDialogAction* action : dialog->actions()) {
        if (action->text() == label) {
            return action;
        }
    }
    return nullptr;
}

QPoint backdropPoint()
{
    // Must lie outside the panel. In the 800 pixel window the centred 420 pixel panel starts at x
    // = 190, far from 4.
    return {4, 4};
}

/// Records the addresses launchUrl() would open, and whether a dialog was still open then.
struct OpenerSpy {
    QStringList urls;
    bool dialogOpenAtLaunch = false;
    UrlOpener previous;
    QWidget* window;

    explicit OpenerSpy(QWidget* w) : window(w)
    {
        // The installed function captures `this`, so the spy has to stay at one address for as
        // long as it is in use. The opener it displaces is kept for the destructor.
        previous = replaceUrlOpener([this](const QString& url) {
            urls << url;
            const auto* dialog = window->findChild<AppDialog*>();
            // A closed dialog can still exist as a child until the event loop deletes it, so
            // finding one is not enough: it must also not be closed.
            dialogOpenAtLaunch = dialog != nullptr && !dialog->isClosed();
        });
    }
    // Puts the earlier opener back even when a failed check returns early, so no later test calls
    // into a dead spy.
    ~OpenerSpy() { replaceUrlOpener(previous); }
};

} // namespace

// Each test gets a fresh window that owns the dialogs made over it. Dialogs run with exec() or
// confirm() block the test, so whenOpen queues their input beforehand; those shown with open() or
// showDonationDialog() return at once and are driven directly.
class AppDialogTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Deleting the window also deletes its child dialogs, including any that a failed test left
    // open.
    void cleanup() { m_window.reset(); }

    void confirmValues_data()
    {
        // `how` is either one of the lower-case words for a gesture or the label of the action to
        // click, so "Continue" and "Cancel" fall through to the last branch of the test.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("result");
        QTest::newRow("Continue") << QStringLiteral("Continue") << true;
        QTest::newRow("Cancel") << QStringLiteral("Cancel") << false;
        QTest::newRow("backdrop") << QStringLiteral("backdrop") << false;
        QTest::newRow("Escape") << QStringLiteral("escape") << false;
        QTest::newRow("Enter runs the primary action") << QStringLiteral("enter") << true;
    }

    void confirmValues()
    {
        QFETCH(QString, how);
        QFETCH(bool, result);
        whenOpen(m_window.get(), [how](AppDialog* dialog) {
            if (how == QLatin1String("backdrop")) {
                QTest::mouseClick(dialog, Qt::LeftButton, {}, backdropPoint());
            } else if (how == QLatin1String("escape")) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else if (how == QLatin1String("enter")) {
                QTest::keyClick(dialog, Qt::Key_Return);
            } else {
                actionLabelled(dialog, how)->click();
            }
        });
        // Blocks until the step queued above closes the dialog, and then yields the answer to
        // compare.
        QCOMPARE(AppDialog::confirm(m_window.get(), QStringLiteral("Move 3 files?")), result);
    }

    void closesWithoutAValueFromTheBackdrop()
    {
        auto* dialog = new AppDialog(QStringLiteral("Done."), m_window.get());
        // The OK action carries a value so that the check can tell the two endings apart: 42 would
        // come back from OK, and an invalid QVariant must come back from the backdrop.
        dialog->addClosingAction(QStringLiteral("OK"), false, 42);
        whenOpen(m_window.get(), [](AppDialog* d) { QTest::mouseClick(d, Qt::LeftButton, {}, backdropPoint()); });
        QVERIFY(!dialog->exec().isValid());
    }

    void clickInsideThePanelDoesNotClose()
    {
        auto* dialog = new AppDialog(QStringLiteral("Done."), m_window.get());
        dialog->addClosingAction(QStringLiteral("OK"), false, 7);
        whenOpen(m_window.get(), [](AppDialog* d) {
            // The click goes to the dialog, in the same coordinates as the panel's geometry, at 30
            // pixels in from the panel's top left corner.
            QTest::mouseClick(d, Qt::LeftButton, {}, d->panel()->geometry().topLeft() + QPoint(30, 30));
            QVERIFY(!d->isClosed());
            // Closes the dialog for real, so that exec() returns; getting 7 shows that the earlier
            // click had not ended it without a value.
            d->actions().front()->click();
        });
        QCOMPARE(dialog->exec().toInt(), 7);
    }

    void layout()
    {
        // Opens a dialog, copies out its measurements and closes it again. The values are taken
        // before done() and returned by value, so nothing refers to the dialog afterwards.
        const auto measure = [this](const QString& message) {
            auto* dialog = new AppDialog(message, m_window.get());
            dialog->addClosingAction(QStringLiteral("Cancel"), false);
            dialog->addClosingAction(QStringLiteral("Continue"), true);
            dialog->open();
            const QRect panel = dialog->panel()->geometry();
            const QRect cancel = dialog->actions()[0]->geometry();
            const QRect go = dialog->actions()[1]->geometry();
            const auto* title = dialog->panel()->findChild<QLabel*>();
            const QString titleText = title->text();
            dialog->done();
            return std::make_tuple(panel, cancel, go, titleText);
        };
        const auto [shortPanel, cancel, go, title] = measure(QStringLiteral("Done."));
        // Each of the 40 characters is replaced by "word ", which makes a message of 200
        // characters, too long for one line of the panel.
        const auto [longPanel, c2, g2, t2] =
            measure(QString(40, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("word ")));
        QCOMPARE(title, QStringLiteral("Quillmere"));
        QCOMPARE(shortPanel.width(), 420);
        QCOMPARE(longPanel.width(), 420);
        QVERIFY(longPanel.height() > shortPanel.height()); // the long message wraps
        // One pixel of slack covers integer rounding: a 420 pixel panel at x = 190 has its right
        // edge at 609 and its centre at (190 + 609) / 2 = 399, against 400 for the window.
        QVERIFY(qAbs(shortPanel.center().x() - m_window->width() / 2) <= 1);
        QVERIFY(qAbs(shortPanel.center().y() - m_window->height() / 2) <= 1);
        QVERIFY(cancel.right() < go.left());            // list order, left to right
        // Action geometry is relative to the panel, so the gap to the right edge is the panel's
        // width less go.right().
        QVERIFY(shortPanel.width() - go.right() <= 22); // pushed to the right edge
        QCOMPARE(go.height(), AppDialogAction::shapeHeight + 2 * KitButton::focusMargin);

        m_window->resize(340, 400);
        const auto [narrowPanel, c3, g3, t3] = measure(QStringLiteral("Done."));
        // In a window 340 wide the usual 420 cannot fit, so the panel shrinks to 320, leaving 20
        // pixels for the two sides together.
        QCOMPARE(narrowPanel.width(), 320);
    }

    void backdropDimsTheWindowAndPanelIsRaised()
    {
        auto* dialog = new AppDialog(QStringLiteral("Done."), m_window.get());
        dialog->addClosingAction(QStringLiteral("OK"), false);
        dialog->open();
        const QImage shot = m_window->grab().toImage();
        // The backdrop is translucent, so the expected colour is its blend over the window
        // background and not backdropColor itself.
        const QRgb dimmed = testsupport::over(AppDialog::backdropColor, Palette::background);
        // Setting the alpha byte makes the grabbed pixel opaque, so the comparison depends on red,
        // green and blue alone.
        QVERIFY(testsupport::near(shot.pixel(4, 4) | 0xFF000000u, dimmed));
        const QPoint inPanel = dialog->panel()->geometry().topLeft() + QPoint(6, dialog->panel()->height() / 2);
        QVERIFY(testsupport::near(shot.pixel(inPanel) | 0xFF000000u, Palette::surfaceRaised));
        dialog->done();
    }

    void actionsHover_data()
    {
        QTest::addColumn<bool>("primary");
        QTest::addColumn<QRgb>("resting");
        QTest::addColumn<QRgb>("hovered");
        QTest::newRow("primary") << true << Palette::accent << Palette::accentHover;
        QTest::newRow("plain") << false << Palette::background << Palette::border;
    }

    void actionsHover()
    {
        QFETCH(bool, primary);
        QFETCH(QRgb, resting);
        QFETCH(QRgb, hovered);
        // The action stands alone here, with no dialog or parent, so it has to be given its size
        // and shown by hand.
        AppDialogAction action(QStringLiteral("Continue"), primary);
        action.resize(action.sizeHint());
        action.show();
        const QPoint inside(KitButton::focusMargin + 4, action.height() / 2);
        QTRY_PIXEL(&action, inside, resting);
        testsupport::enter(&action);
        QTRY_PIXEL(&action, inside, hovered);
        QCOMPARE(action.cursor().shape(), Qt::PointingHandCursor);
    }

    void donationCloseNeverStartsAnything()
    {
        OpenerSpy spy(m_window.get());
        AppDialog* dialog = BuyCoffeeButton::showDonationDialog(m_window.get());
        QCOMPARE(dialog->message(), BuyCoffeeButton::donationMessage());
        QCOMPARE(dialog->actions().size(), std::size_t(2));
        QCOMPARE(dialog->actions()[0]->text(), QStringLiteral("Close"));
        QVERIFY(!dialog->actions()[0]->isPrimary());
        QCOMPARE(dialog->actions()[1]->text(), QStringLiteral("\u2615 Buy me a coffee"));
        QVERIFY(dialog->actions()[1]->isPrimary());
        QPointer<AppDialog> guard(dialog);
        QTest::mouseClick(dialog->actions()[0], Qt::LeftButton, {}, dialog->actions()[0]->rect().center());
        QVERIFY(dialog->isClosed());
        // Closing and deletion are separate steps: isClosed() is true right after the click, while
        // the object goes later, once events are processed. The QPointer shows when that has
        // happened.
        QTRY_VERIFY(guard.isNull());
        // Checked after the deletion, so an address opened late, during the dialog's clean-up,
        // would be noticed too.
        QVERIFY(spy.urls.isEmpty());
    }

    void donationBackdropNeverStartsAnything()
    {
        OpenerSpy spy(m_window.get());
        AppDialog* dialog = BuyCoffeeButton::showDonationDialog(m_window.get());
        QTest::mouseClick(dialog, Qt::LeftButton, {}, backdropPoint());
        QVERIFY(dialog->isClosed());
        QVERIFY(spy.urls.isEmpty());
    }

    void buyClosesTheDialogThenOpensThePage()
    {
        OpenerSpy spy(m_window.get());
        AppDialog* dialog = BuyCoffeeButton::showDonationDialog(m_window.get());
        QTest::mouseClick(dialog->actions()[1], Qt::LeftButton, {}, dialog->actions()[1]->rect().center());
        // The whole list is compared, so opening the page twice would fail as well as not opening
        // it.
        QCOMPARE(spy.urls, QStringList{donationUrl()});
        // The spy took this flag at the moment of the launch, which proves the order: first the
        // dialog closes, then the page opens.
        QVERIFY(!spy.dialogOpenAtLaunch);
        QVERIFY(donationUrl().startsWith(QLatin1String("https://")));
    }

    void headerButtonOpensTheDialogWithoutWaiting()
    {
        auto* button = new BuyCoffeeButton(m_window.get());
        button->show();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // The click returned: the dialog is open, nobody waits on it.
        auto* dialog = m_window->findChild<AppDialog*>();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        // The dialog covers the whole window, which is what lets the other tests use one point for
        // both the dialog and the window.
        QCOMPARE(dialog->geometry(), m_window->rect());
        dialog->done();
    }

    void failingOpenerIsSilent()
    {
        // The opener is swapped by hand, since OpenerSpy records and does not throw. launchUrl()
        // has to catch the exception itself, or the line that restores the opener would not be
        // reached.
        const UrlOpener previous = replaceUrlOpener([](const QString&) { throw std::runtime_error("no browser"); });
        launchUrl(); // must neither throw nor report
        replaceUrlOpener(previous);
    }

    void windowsCommandLine()
    {
        // The address has a query with two values, to show that it is passed on unchanged, "?" and
        // "&" included, as one last argument.
        const QString url = QStringLiteral("https://example.org/page?a=1&b=2");
        QCOMPARE(windowsStartArguments(url),
                 (QStringList{QStringLiteral("/c"), QStringLiteral("start"), QString(), url}));
    }
};

QTEST_MAIN(AppDialogTest)
#include "app_dialog_test.moc"
