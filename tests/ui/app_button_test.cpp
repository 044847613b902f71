// AppButton: looks per style and state on rendered pixels, clicks, drag-off, disabled.

#include "kit/app_button.h"
#include "theme/icons.h"
#include "ui_test_support.h"

#include <memory>

using namespace quillmere::ui;
using testsupport::pixelAt;

namespace {

/// A point inside the fill, clear of outline and content.
QPoint fillPoint(const QWidget& button)
{
    return {KitButton::focusMargin + 5, button.height() / 2};
}

/// A point on the 1-pixel outline (left edge, vertical middle).
QPoint outlinePoint(const QWidget& button)
{
    return {KitButton::focusMargin, button.height() / 2};
}

std::unique_ptr<AppButton> makeButton(bool enabled, bool primary, bool danger, int* taps)
{
    std::function<void()> onTap;
    if (enabled) {
        onTap = [taps] { ++*taps; };
    }
    auto button =
        std::make_unique<AppButton>(QStringLiteral("Flatten All (3)"), Icons::flatten, onTap, primary, danger);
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

class AppButtonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void look_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QRgb>("fill");
        QTest::addColumn<QRgb>("outline"); // as drawn over the window background

        const QRgb bg = Palette::background;
        const QRgb border = Palette::border;
        const QRgb disabledOutline = testsupport::over(Palette::withOpacity(Palette::border, 0.5), Palette::surface);
        QTest::newRow("plain resting") << true << false << false << false << false << bg << border;
        QTest::newRow("plain hovered") << true << false << false << true << false << Palette::surfaceRaised << border;
        QTest::newRow("plain pressed") << true << false << false << true << true << bg << border;
        QTest::newRow("primary resting") << true << true << false << false << false << Palette::accent
                                         << Palette::accent;
        QTest::newRow("primary hovered") << true << true << false << true << false << Palette::accentHover
                                         << Palette::accentHover;
        QTest::newRow("primary pressed") << true << true << false << true << true << Palette::accent << Palette::accent;
        QTest::newRow("danger resting") << true << false << true << false << false << Palette::dangerRed
                                        << Palette::dangerRed;
        QTest::newRow("danger hovered") << true << false << true << true << false << Palette::dangerRedHover
                                        << Palette::dangerRedHover;
        QTest::newRow("danger wins over primary")
            << true << true << true << false << false << Palette::dangerRed << Palette::dangerRed;
        QTest::newRow("danger+primary hovered")
            << true << true << true << true << false << Palette::dangerRedHover << Palette::dangerRedHover;
        QTest::newRow("disabled plain") << false << false << false << false << false << Palette::surface
                                        << disabledOutline;
        QTest::newRow("disabled primary hovered")
            << false << true << false << true << false << Palette::surface << disabledOutline;
        QTest::newRow("disabled danger pressed")
            << false << false << true << true << true << Palette::surface << disabledOutline;
    }

    void look()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, primary);
        QFETCH(bool, danger);
        QFETCH(bool, hovered);
        QFETCH(bool, pressed);
        QFETCH(QRgb, fill);
        QFETCH(QRgb, outline);

        int taps = 0;
        const auto button = makeButton(enabled, primary, danger, &taps);
        if (hovered) {
            testsupport::enter(button.get());
        }
        if (pressed) {
            QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
        }
        QTRY_PIXEL(button.get(), fillPoint(*button), fill);
        QTRY_PIXEL(button.get(), outlinePoint(*button), outline);
        if (pressed) {
            QTest::mouseRelease(button.get(), Qt::LeftButton, {}, button->rect().center());
        }
        QCOMPARE(taps, enabled && pressed ? 1 : 0);
    }

    void pressedPrimaryReturnsToHoverAfterRelease()
    {
        int taps = 0;
        const auto button = makeButton(true, true, false, &taps);
        testsupport::enter(button.get());
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::accentHover);
        QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
        QVERIFY(button->isPressed());
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::accent);
        QTest::mouseRelease(button.get(), Qt::LeftButton, {}, button->rect().center());
        QVERIFY(!button->isPressed());
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::accentHover);
        QCOMPARE(taps, 1);
    }

    void fillFadesInsteadOfJumping()
    {
        int taps = 0;
        const auto button = makeButton(true, true, false, &taps);
        testsupport::enter(button.get());
        // Nothing has run the fade yet: the resting colour is still drawn.
        QCOMPARE(pixelAt(button.get(), fillPoint(*button)), Palette::accent);
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::accentHover);
    }

    void pressDraggedOffRunsNothing()
    {
        int taps = 0;
        const auto button = makeButton(true, false, false, &taps);
        testsupport::enter(button.get());
        QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
        QVERIFY(button->isPressed());
        const QPoint outside(button->width() + 40, button->height() / 2);
        testsupport::dragTo(button.get(), outside);
        QVERIFY(!button->isPressed());
        QVERIFY(!button->isHovered());
        QTest::mouseRelease(button.get(), Qt::LeftButton, {}, outside);
        QCOMPARE(taps, 0);
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::background);
    }

    void disabledShowsForbiddenCursorAndIgnoresClicks()
    {
        int taps = 0;
        const auto button = makeButton(false, true, false, &taps);
        QCOMPARE(button->cursor().shape(), Qt::ForbiddenCursor);
        QTest::mouseClick(button.get(), Qt::LeftButton, {}, button->rect().center());
        QTest::mouseDClick(button.get(), Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(taps, 0);
        QVERIFY(!button->isPressed());
    }

    void gainingAnActionEnablesTheButton()
    {
        int taps = 0;
        const auto button = makeButton(false, true, false, &taps);
        button->setOnTap([&taps] { ++taps; });
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QTRY_PIXEL(button.get(), fillPoint(*button), Palette::accent);
        QTest::mouseClick(button.get(), Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(taps, 1);
        button->setOnTap({});
        QTest::mouseClick(button.get(), Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(taps, 1);
        QCOMPARE(button->cursor().shape(), Qt::ForbiddenCursor);
    }

    void geometry()
    {
        int taps = 0;
        const auto button = makeButton(true, false, false, &taps);
        // 36 high plus the focus ring's margin; hugs its content when left to its size hint.
        QCOMPARE(button->sizeHint().height(), 36 + 2 * KitButton::focusMargin);
        AppButton shortLabel(QStringLiteral("Go"), Icons::play, [] {});
        QVERIFY(shortLabel.sizeHint().width() < button->sizeHint().width());
        QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    }
};

QTEST_MAIN(AppButtonTest)
#include "app_button_test.moc"
