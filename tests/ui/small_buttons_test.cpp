// TextIconButton, QuickLink and BuyCoffeeButton: hover looks, fades, cursors and clicks.

#include "kit/buy_coffee_button.h"
#include "kit/quick_link.h"
#include "kit/text_icon_button.h"
#include "theme/icons.h"
#include "ui_test_support.h"

#include <QFontMetricsF>
#include <QSignalSpy>

using namespace quillmere::ui;
using testsupport::pixelAt;

namespace {

/// Whether any pixel of the widget's drawing is (close to) `colour`.
bool drawsColour(QWidget* widget, QRgb colour)
{
    // Scanning the whole grab spares the caller from knowing where glyphs fall. Transparency plays
    // no part, since near compares red, green and blue only; the tolerance of 2 is tighter than
    // its default of 3.
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (testsupport::near(image.pixel(x, y), colour, 2)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Each test sends enter and leave events directly to the widget, so hover looks do not depend on
// the real pointer. Fading buttons are awaited with QTRY_PIXEL; the quick link is read at once.
class SmallButtonsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void textIconButtonFadesToRaisedFillOnHover()
    {
        TextIconButton button(QStringLiteral("Set different"), Icons::edit);
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        button.resize(button.sizeHint());
        button.show();
        // Two pixels inside the button's left edge at half height, where the fill is seen rather
        // than the icon or the text.
        const QPoint inside(KitButton::focusMargin + 2, button.height() / 2);
        QCOMPARE(pixelAt(&button, inside), Palette::background);
        testsupport::enter(&button);
        QCOMPARE(pixelAt(&button, inside), Palette::background); // fading, not jumping
        QTRY_PIXEL(&button, inside, Palette::surfaceRaised);
        // The way back is checked too: the raised fill must fade out to the background again.
        testsupport::leave(&button);
        QTRY_PIXEL(&button, inside, Palette::background);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        QCOMPARE(clicks.count(), 1);
    }

    void textIconButtonIsAsWideAsItsContent()
    {
        TextIconButton shortOne(QStringLiteral("Clear"), Icons::clear);
        TextIconButton longOne(QStringLiteral("Set different"), Icons::edit);
        QVERIFY(shortOne.sizeHint().width() < longOne.sizeHint().width());
        // The fixed policy stops a layout from stretching the button beyond its size hint, so the
        // width really follows the icon and text.
        QCOMPARE(shortOne.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }

    void quickLinkSwitchesColourAtOnce()
    {
        QuickLink link(QStringLiteral("None"));
        QSignalSpy clicks(&link, &QAbstractButton::clicked);
        link.resize(link.sizeHint());
        link.show();
        QVERIFY(drawsColour(&link, Palette::textMuted));
        // Without this check the later search for accent would prove nothing, as the colour might
        // have been there before the pointer came.
        QVERIFY(!drawsColour(&link, Palette::accent));
        testsupport::enter(&link);
        // No event loop turn in between: the switch is immediate.
        QVERIFY(drawsColour(&link, Palette::accent));
        testsupport::leave(&link);
        QVERIFY(!drawsColour(&link, Palette::accent));
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&link, Qt::LeftButton, {}, link.rect().center());
        QCOMPARE(clicks.count(), 1);
    }

    void quickLinkTakesClicksOnAtLeastAFingertip()
    {
        // A short word gets the least target; a long one is as wide as its text.
        QuickLink shortLink(QStringLiteral("All"));
        QSignalSpy clicks(&shortLink, &QAbstractButton::clicked);
        // The three letters need less than the least target, so both sides are raised to it and
        // the hint becomes a square.
        QCOMPARE(shortLink.sizeHint(), QSize(QuickLink::leastTarget, QuickLink::leastTarget));
        shortLink.resize(shortLink.sizeHint());
        shortLink.show();
        QTest::mouseClick(&shortLink, Qt::LeftButton, {}, QPoint(0, 0)); // the corner, off the text
        QCOMPARE(clicks.count(), 1);

        QuickLink longLink(QStringLiteral("Show errors and warnings"));
        // Measured with the 11 pixel Inter font; if the link's font changes, this must change with
        // it.
        const qreal textWidth =
            QFontMetricsF(Fonts::inter(11.0)).horizontalAdvance(QStringLiteral("Show errors and warnings"));
        // The focus margin is on both sides, so it is taken off twice. The text width is
        // fractional while a size hint is whole, and the tolerance of 1 absorbs that rounding.
        QVERIFY(qAbs(longLink.sizeHint().width() - 2 * KitButton::focusMargin - textWidth) <= 1.0);
        QCOMPARE(longLink.sizeHint().height(), QuickLink::leastTarget);
    }

    void buyCoffeeHoverLook()
    {
        BuyCoffeeButton button;
        button.resize(button.sizeHint());
        button.show();
        const QPoint fill(KitButton::focusMargin + 3, button.height() / 2);
        const QPoint outline(KitButton::focusMargin, button.height() / 2);
        // The resting look is read before the pointer enters, so the tinted colours awaited below
        // are shown to come from hovering.
        QCOMPARE(pixelAt(&button, fill), Palette::background);
        QCOMPARE(pixelAt(&button, outline), Palette::border);
        testsupport::enter(&button);
        const QRgb tinted = testsupport::over(Palette::accentTint, Palette::background);
        QTRY_PIXEL(&button, fill, tinted);
        // Two layers are flattened in painting order: tint over background, then accent at alpha
        // 128 over that. A red of 229 over a ground of 0 would give (229 * 128 + 127) / 255 = 115.
        QTRY_PIXEL(&button, outline,
                   testsupport::over(Palette::withOpacity(Palette::accent, 0.5),
                                     testsupport::over(Palette::accentTint, Palette::background)));
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button.text(), QStringLiteral("Buy me a coffee"));
        // The outline is merely a half blend of the accent, so a match within 2 per channel has to
        // come from a part painted in the full colour.
        QVERIFY(drawsColour(&button, Palette::accent));
    }
};

// The generated main() creates the application before the tests run; the .moc include below holds
// the meta-object code for the class above.
QTEST_MAIN(SmallButtonsTest)
#include "small_buttons_test.moc"
