// Mode tile, option tile and category pill: looks from their values, disabled behaviour.

#include "kit/category_pill.h"
#include "kit/check_box_painter.h"
#include "kit/checkbox_mode_tile.h"
#include "kit/checkbox_option_tile.h"
#include "ui_test_support.h"

#include <QSignalSpy>

#include <memory>

using namespace quillmere::ui;
using testsupport::pixelAt;

namespace {

// Puts a mode tile, an option tile and a category pill on screen and checks the colours they paint
// for a given value, plus their cursors, focus and click signals. Small helpers turn a widget's
// height and the shared focus margin into sample points, so a tile must be resized before a point
// is taken from it. Two ways of reading the drawing divide the work: pixelAt grabs at once and
// catches the start of a fade, while QTRY_PIXEL keeps the event loop turning until the final
// colour appears. Rows from the _data functions supply the value and the colours it must produce.
template <typename Tile>
void showAt(Tile& tile, int width = 200)
{
    tile.resize(width, tile.sizeHint().height());
    tile.show();
}

// Seven pixels in from the focus margin at half height; a selected tile is white here, an
// unselected one shows the background.
QPoint dotCentre(const QWidget& tile)
{
    return {KitButton::focusMargin + 7, tile.height() / 2};
}

QPoint dotRing(const QWidget& tile)
{
    return {KitButton::focusMargin + 2, tile.height() / 2}; // inside a 4.5 ring, outside a 1.5 one
}

/// Inside the check box, away from the check mark.
QPoint boxInside(const QWidget& tile)
{
    // The halves are taken as fractions and rounded once, since integer division could land a
    // pixel off. With a height of 41 and a box size of 16, 20.5 - 8 gives 12.5 and rounds to 13,
    // where whole numbers would give 12.
    const int top = qRound(tile.height() / 2.0 - CheckBoxPainter::size / 2.0);
    return {KitButton::focusMargin + 6, top + 3};
}

} // namespace

class SelectionControlsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the test functions, so the fonts and the theme are in place
    // before a tile is built or measured.
    void initTestCase() { testsupport::setUpApplication(); }

    void modeTileDot_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QRgb>("centre");
        QTest::addColumn<QRgb>("ring");
        // The ring sample is what tells a thick ring from a thin one: selected, it falls on the
        // accent stroke; not selected, it has already passed the stroke and shows the background.
        QTest::newRow("selected") << true << Palette::white << Palette::accent;
        QTest::newRow("not selected") << false << Palette::background << Palette::background;
    }

    void modeTileDot()
    {
        QFETCH(bool, selected);
        QFETCH(QRgb, centre);
        QFETCH(QRgb, ring);
        CheckboxModeTile tile(QStringLiteral("Move"), selected);
        showAt(tile);
        QTRY_PIXEL(&tile, dotCentre(tile), centre);
        QTRY_PIXEL(&tile, dotRing(tile), ring);
    }

    void modeTileFadesWhenTheCallerChangesIt()
    {
        CheckboxModeTile tile(QStringLiteral("Copy"), false);
        showAt(tile);
        tile.setSelected(true);
        // No event loop turn has run since setSelected, so the first grab must still show the old
        // colour. A tile that jumped straight to white would fail here; the next line then lets
        // the fade finish.
        QCOMPARE(pixelAt(&tile, dotCentre(tile)), Palette::background);
        QTRY_PIXEL(&tile, dotCentre(tile), Palette::white);
        QVERIFY(tile.isChecked());
    }

    void optionTileBox_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addColumn<QRgb>("inside");
        QTest::newRow("on") << true << Palette::accent;
        QTest::newRow("off") << false << Palette::background;
    }

    void optionTileBox()
    {
        QFETCH(bool, value);
        QFETCH(QRgb, inside);
        CheckboxOptionTile tile(QStringLiteral("Dry run"), value);
        showAt(tile);
        QTRY_PIXEL(&tile, boxInside(tile), inside);
    }

    // The value belongs to the caller: a click emits the signal once, yet value() and the button's
    // own checked state both stay false until someone sets them.
    void clickIsReportedButNeverChangesTheValueItself()
    {
        CheckboxOptionTile tile(QStringLiteral("Category folders"), false);
        QSignalSpy clicks(&tile, &QAbstractButton::clicked);
        showAt(tile);
        QCOMPARE(tile.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&tile, Qt::LeftButton, {}, tile.rect().center());
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!tile.value());
        QVERIFY(!tile.isChecked());
    }

    // Two flags give the four combinations: modeTile picks the class to build, value its starting
    // state.
    void disabledTilesKeepTheirLookShowForbiddenAndIgnoreClicks_data()
    {
        QTest::addColumn<bool>("modeTile");
        QTest::addColumn<bool>("value");
        QTest::newRow("mode selected") << true << true;
        QTest::newRow("mode not selected") << true << false;
        QTest::newRow("option on") << false << true;
        QTest::newRow("option off") << false << false;
    }

    void disabledTilesKeepTheirLookShowForbiddenAndIgnoreClicks()
    {
        QFETCH(bool, modeTile);
        QFETCH(bool, value);
        // Builds one tile of the row's kind. Both calls use the same label and value, so the twins
        // differ in nothing but whether they are interactive and their pictures can be compared
        // directly.
        const auto make = [&](bool enabled) -> std::unique_ptr<KitButton> {
            std::unique_ptr<KitButton> tile;
            if (modeTile) {
                tile = std::make_unique<CheckboxModeTile>(QStringLiteral("Auto-rename"), value);
            } else {
                tile = std::make_unique<CheckboxOptionTile>(QStringLiteral("Delete source"), value);
            }
            tile->setInteractive(enabled);
            return tile;
        };
        const auto enabled = make(true);
        const auto disabled = make(false);
        QSignalSpy clicks(disabled.get(), &QAbstractButton::clicked);
        // The loop borrows raw pointers while the unique_ptrs keep ownership. Both tiles get the
        // same size because images of different sizes never compare equal.
        for (const auto& tile : {enabled.get(), disabled.get()}) {
            tile->resize(200, tile->sizeHint().height());
            tile->show();
        }
        QCOMPARE(disabled->cursor().shape(), Qt::ForbiddenCursor);
        QCOMPARE(disabled->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(disabled.get(), Qt::LeftButton, {}, disabled->rect().center());
        // The key event is sent straight to the tile, so this checks the space bar even though the
        // tile takes no focus.
        QTest::keyClick(disabled.get(), Qt::Key_Space);
        QCOMPARE(clicks.count(), 0);
        // Only the disabled twin is given a pointer entry. If it reacted with a hover look, its
        // picture would keep differing from the resting enabled tile and the comparison would time
        // out.
        testsupport::enter(disabled.get());
        QTRY_COMPARE(disabled->grab().toImage(), enabled->grab().toImage());
    }

    void pill_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QRgb>("fill");
        QTest::addColumn<QRgb>("outline");
        // Grabbed pixels are opaque, so the translucent tint has to be flattened onto the
        // background before it can serve as an expected colour.
        const QRgb tint = testsupport::over(Palette::accentTint, Palette::background);
        // The outline's expected colour is mixed in painting order: the half-opaque accent goes
        // over the fill that is already tinted, not over the bare background.
        QTest::newRow("selected") << true << tint
                                  << testsupport::over(Palette::withOpacity(Palette::accent, 0.5), tint);
        QTest::newRow("not selected") << false << Palette::surface << Palette::border;
    }

    void pill()
    {
        QFETCH(bool, selected);
        QFETCH(QRgb, fill);
        QFETCH(QRgb, outline);
        CategoryPill pill(QStringLiteral("Images"), selected);
        QSignalSpy clicks(&pill, &QAbstractButton::clicked);
        pill.resize(pill.sizeHint());
        pill.show();
        const QPoint inside(KitButton::focusMargin + 3, pill.height() / 2);
        // The leftmost column inside the focus margin is where the outline runs; the fill is
        // sampled three pixels further in.
        const QPoint edge(KitButton::focusMargin, pill.height() / 2);
        QTRY_PIXEL(&pill, inside, fill);
        QTRY_PIXEL(&pill, edge, outline);

        // No hover look; always clickable, also when already selected.
        const QImage resting = pill.grab().toImage();
        testsupport::enter(&pill);
        // The target fill is checked as well as the picture, because a fade that had just begun
        // would not yet show in a grab taken straight after the pointer enters.
        QCOMPARE(pill.targetFill().rgba(), QColor::fromRgba(selected ? Palette::accentTint : Palette::surface).rgba());
        QCOMPARE(pill.grab().toImage(), resting);
        QCOMPARE(pill.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.rect().center());
        QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.rect().center());
        QCOMPARE(clicks.count(), 2);
    }

    void pillFadesToSelected()
    {
        CategoryPill pill(QStringLiteral("Audio"), false);
        pill.resize(pill.sizeHint());
        pill.show();
        const QPoint inside(KitButton::focusMargin + 3, pill.height() / 2);
        pill.setSelected(true);
        // As with the mode tile, the immediate grab must still show the old fill; the tint may
        // appear only once the event loop runs.
        QCOMPARE(pixelAt(&pill, inside), Palette::surface);
        QTRY_PIXEL(&pill, inside, testsupport::over(Palette::accentTint, Palette::background));
    }
};

QTEST_MAIN(SelectionControlsTest)
#include "selection_controls_test.moc"
