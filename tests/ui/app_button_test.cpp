// AppButton: looks per style and state on rendered pixels, clicks, drag-off, disabled.

#include "kit/app_button.h"
#include "theme/icons.h"
#include "ui_test_support.h"

#include <memory>

using namespace quillmere::ui;
using testsupport::pixelAt;
using Style = quillmere::ui::AppButton::Style;
// Lets the look table carry Style values in a column, through addColumn and QFETCH.
Q_DECLARE_METATYPE(Style)

namespace {

/// A point inside the fill, clear of outline and content.
QPoint fillPoint(const QWidget& button)
{
    // The outline sits at x = focusMargin, so this point is 5 pixels further in, on the same
    // middle row.
    return {KitButton::focusMargin + 5, button.height() / 2};
}

/// A point on the 1-pixel outline (left edge, vertical middle).
QPoint outlinePoint(const QWidget& button)
{
    return {KitButton::focusMargin, button.height() / 2};
}

// Builds a shown, unhovered button whose clicks are counted in `taps`. The connection keeps the
// bare pointer, so the counter must outlive the button; the tests declare it first for that
// reason. The result is null when the window is not exposed in time.
std::unique_ptr<AppButton> makeButton(bool enabled, Style style, int* taps)
{
    auto button = std::make_unique<AppButton>(QStringLiteral("Flatten All (3)"), Icons::flatten, style);
    button->setInteractive(enabled);
    QObject::connect(button.get(), &QAbstractButton::clicked, [taps] { ++*taps; });
    // The width is fixed at 200 and not taken from the label, so positions computed from it, such
    // as the drag target, stay the same; the height is the button's own.
    button->resize(200, button->sizeHint().height());
    button->show();
    if (!QTest::qWaitForWindowExposed(button.get())) {
        return nullptr;
    }
    // Start unhovered, wherever an earlier test left the pointer.
    testsupport::leave(button.get());
    return button;
}

} // namespace

// Each test makes its own button and click counter, so no state passes between them. Colours
// change by a fade, which needs time to run, so most of them are awaited with QTRY_PIXEL, while
// click counts and the pressed flag are compared at once.
class AppButtonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the shared set-up is in place before a button is made.
    void initTestCase() { testsupport::setUpApplication(); }

    void look_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Style>("style");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QRgb>("fill");
        QTest::addColumn<QRgb>("outline"); // as drawn over the window background

        const QRgb bg = Palette::background;
        const QRgb border = Palette::border;
        // The disabled outline is the border colour at half opacity over the surface fill, so the
        // expected value lies about midway between the two colours.
        const QRgb disabledOutline = testsupport::over(Palette::withOpacity(Palette::border, 0.5), Palette::surface);
        QTest::newRow("plain resting") << true << Style::plain << false << false << bg << border;
        QTest::newRow("plain hovered") << true << Style::plain << true << false << Palette::surfaceRaised << border;
        // Pressed rows are hovered too, since a pointer that presses is over the button. Pressing
        // wins over hovering: the fill goes back from surfaceRaised to the resting background.
        QTest::newRow("plain pressed") << true << Style::plain << true << true << bg << border;
        QTest::newRow("primary resting") << true << Style::primary << false << false << Palette::accent
                                         << Palette::accent;
        QTest::newRow("primary hovered") << true << Style::primary << true << false << Palette::accentHover
                                         << Palette::accentHover;
        QTest::newRow("primary pressed") << true << Style::primary << true << true << Palette::accent
                                         << Palette::accent;
        QTest::newRow("danger resting") << true << Style::danger << false << false << Palette::dangerRed
                                        << Palette::dangerRed;
        QTest::newRow("danger hovered") << true << Style::danger << true << false << Palette::dangerRedHover
                                        << Palette::dangerRedHover;
        QTest::newRow("disabled plain") << false << Style::plain << false << false << Palette::surface
                                        << disabledOutline;
        // A disabled button ignores style, hover and press alike, so the three disabled rows
        // expect the same fill and outline.
        QTest::newRow("disabled primary hovered")
            << false << Style::primary << true << false << Palette::surface << disabledOutline;
        QTest::newRow("disabled danger pressed")
            << false << Style::danger << true << true << Palette::surface << disabledOutline;
    }

    void look()
    {
        QFETCH(bool, enabled);
        QFETCH(Style, style);
        QFETCH(bool, hovered);
        QFETCH(bool, pressed);
        QFETCH(QRgb, fill);
        QFETCH(QRgb, outline);

        int taps = 0;
        const auto button = makeButton(enabled, style, &taps);
        // The pointer enters before it presses, the order in which a real mouse would reach the
        // button.
        if (hovered) {
            testsupport::enter(button.get());
        }
        if (pressed) {
            QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
        }
        // Both colours are checked while the mouse button is still down, because releasing it
        // would bring back the hovered look.
        QTRY_PIXEL(button.get(), fillPoint(*button), fill);
        QTRY_PIXEL(button.get(), outlinePoint(*button), outline);
        if (pressed) {
            QTest::mouseRelease(button.get(), Qt::LeftButton, {}, button->rect().center());
        }
        // Only an enabled button that went through press and release counts a click: "plain
        // pressed" gives 1, while "plain hovered" and "disabled danger pressed" give 0.
        QCOMPARE(taps, enabled && pressed ? 1 : 0);
    }

    void pressedPrimaryReturnsToHoverAfterRelease()
    {
        int taps = 0;
        const auto button = makeButton(true, Style::primary, &taps);
        testsupport::enter(button.get());
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::accentHover);
        QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
        QVERIFY(button->isPressed());
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::accent);
        QTest::mouseRelease(button.get(), Qt::LeftButton, {}, button->rect().center());
        QVERIFY(!button->isPressed());
        // The pointer never left, so the release must lead to the hover colour and not to the
        // resting one, which for this style equals the pressed one.
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::accentHover);
        QCOMPARE(taps, 1);
    }

    void fillFadesInsteadOfJumping()
    {
        int taps = 0;
        const auto button = makeButton(true, Style::primary, &taps);
        // The next check depends on nothing turning the event loop after this call; a wait placed
        // between them would let the fade advance and change the pixel.
        testsupport::enter(button.get());
        // Nothing has run the fade yet: the resting colour is still drawn.
        QCOMPARE(pixelAt(button.get(), fillPoint(*button)), Palette::accent);
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::accentHover);
    }

    void pressDraggedOffRunsNothing()
    {
        int taps = 0;
        const auto button = makeButton(true, Style::plain, &taps);
        testsupport::enter(button.get());
        QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
        QVERIFY(button->isPressed());
        // The button is 200 wide, so this is x = 240, beyond its right edge at the same height.
        const QPoint outside(button->width() + 40, button->height() / 2);
        testsupport::dragTo(button.get(), outside);
        // Leaving with the mouse button held must clear pressed and hovered at once, before the
        // release, so that the release outside finds no press to complete.
        QVERIFY(!button->isPressed());
        QVERIFY(!button->isHovered());
        QTest::mouseRelease(button.get(), Qt::LeftButton, {}, outside);
        QCOMPARE(taps, 0);
        // With hover gone as well, the fill settles on the plain resting colour.
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::background);
    }

    void disabledShowsForbiddenCursorAndIgnoresClicks()
    {
        int taps = 0;
        const auto button = makeButton(false, Style::primary, &taps);
        QCOMPARE(button->cursor().shape(), Qt::ForbiddenCursor);
        QTest::mouseClick(button.get(), Qt::LeftButton, {}, button->rect().center());
        // A double click sends further presses and releases, which must not slip past the disabled
        // state either.
        QTest::mouseDClick(button.get(), Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(taps, 0);
        QVERIFY(!button->isPressed());
    }

    void turningInteractiveOnAndOff()
    {
        int taps = 0;
        const auto button = makeButton(false, Style::primary, &taps);
        button->setInteractive(true);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::accent);
        QTest::mouseClick(button.get(), Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(taps, 1);
        // Switching off must stop clicks again: the counter stays at the 1 reached above instead
        // of going to 2.
        button->setInteractive(false);
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::surface);
        QTest::mouseClick(button.get(), Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(taps, 1);
        QCOMPARE(button->cursor().shape(), Qt::ForbiddenCursor);
    }

    void geometry()
    {
        int taps = 0;
        const auto button = makeButton(true, Style::plain, &taps);
        // 36 high plus the focus ring's margin; hugs its content when left to its size hint.
        QCOMPARE(button->sizeHint().height(), 36 + 2 * KitButton::focusMargin);
        // This button is never shown, as a size hint is enough to compare: "Go" must ask for less
        // width than "Flatten All (3)".
        AppButton shortLabel(QStringLiteral("Go"), Icons::play);
        QVERIFY(shortLabel.sizeHint().width() < button->sizeHint().width());
        QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    }
};

// Supplies main(), which runs the private slots as tests; the moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(AppButtonTest)
#include "app_button_test.moc"
