// The high-contrast variant of the palette: its contrast ratios as the accessibility guidelines
// compute them (text 4.5:1, controls 3:1, against every ground they are drawn on), the default
// palette untouched while it is off, and how it is chosen. With QUILLMERE_SCREENSHOTS set to a
// folder, the window in high contrast is saved there.

#include "ui_test_support.h"

#include "shell/home_page.h"
#include "shell/quillmere_app.h"
#include "theme/palette.h"
#include "theme/theme.h"

#include <QSettings>
#include <QtTest>

#include <cmath>

using quillmere::ui::Palette;

namespace {

// Works out contrast ratios from the colours the palette really shows and holds them against fixed
// minimums. channel() turns an 8-bit sRGB value into linear light from 0 to 1, luminance() weighs
// three of them, and ratio() compares two colours. The high-contrast switch is state shared by the
// whole process, so tests that need it turn it on themselves and cleanup() turns it off. Other
// tests cover how the variant is chosen and how a real window looks with it.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1. Alpha is ignored.
double luminance(QRgb colour)
{
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class HighContrastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }
    // Qt Test runs this after each test function, even a failed one, so defaultPaletteStaysAsItIs
    // finds the switch off.
    void cleanup() { Palette::setHighContrast(false); }

    void ratiosReachTheGuidelines()
    {
        Palette::setHighContrast(true);
        const QRgb grounds[] = {Palette::background, Palette::surface, Palette::surfaceRaised};
        struct Drawn {
            const char* what;
            QRgb colour;
            double least;
        };
        // These are the palette's default values. The variant's colours only come in through
        // Palette::shown() in the loop, so a new entry must be a constant that shown() can
        // translate.
        const Drawn drawn[] = {
            {"textPrimary", Palette::textPrimary, 4.5},      {"textSecondary", Palette::textSecondary, 4.5},
            {"textMuted", Palette::textMuted, 4.5},          {"accent as text", Palette::accent, 4.5},
            {"dangerRed as text", Palette::dangerRed, 4.5},  {"successGreen", Palette::successGreen, 4.5},
            {"border (box outlines)", Palette::border, 3.0},
        };
        for (const Drawn& d : drawn) {
            for (const QRgb ground : grounds) {
                const double r = ratio(Palette::shown(d.colour), Palette::shown(ground));
                QVERIFY2(r >= d.least, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                      .arg(QLatin1String(d.what))
                                                      .arg(Palette::shown(ground), 8, 16)
                                                      .arg(r, 0, 'f', 2)));
            }
        }
        // Marks and words on the filled buttons.
        for (const QRgb fill : {Palette::accent, Palette::accentHover, Palette::dangerRed, Palette::dangerRedHover}) {
            QVERIFY(ratio(Palette::shown(Palette::white), Palette::shown(fill)) >= 4.5);
        }
        // A tint keeps its alpha, the rest of its colour follows.
        QCOMPARE(qAlpha(Palette::shown(Palette::accentTint)), qAlpha(Palette::accentTint));
        // The OR sets the alpha to 255, so only red, green and blue are compared: 0x40112233
        // becomes 0xFF112233.
        QCOMPARE(Palette::shown(Palette::accentTint) | 0xFF000000u, Palette::shown(Palette::accent));
    }

    void defaultPaletteStaysAsItIs()
    {
        QVERIFY(!Palette::highContrast());
        for (const QRgb colour : {Palette::background, Palette::textMuted, Palette::accent, Palette::white}) {
            QCOMPARE(Palette::shown(colour), colour);
        }
    }

    void chosenBySettingOrDesktop()
    {
        // This needs a start with neither source asking for high contrast. The setting is removed
        // before GTK_THEME is set, so each one is shown to be enough alone.
        QVERIFY(!Palette::highContrastWanted());
        QSettings().setValue(QStringLiteral("appearance/highContrast"), true);
        QVERIFY(Palette::highContrastWanted());
        QSettings().remove(QStringLiteral("appearance/highContrast"));
        qputenv("GTK_THEME", "HighContrastInverse");
        QVERIFY(Palette::highContrastWanted());
        qunsetenv("GTK_THEME");
        QVERIFY(!Palette::highContrastWanted());
    }

    void windowInHighContrast()
    {
        // The switch comes before apply() and createWindow(), so whatever they read from the
        // palette is already the variant.
        Palette::setHighContrast(true);
        quillmere::ui::Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        const auto window = quillmere::ui::QuillmereApp(std::nullopt).createWindow();
        window->resize(1100, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The page's ground is the variant's black.
        QCOMPARE(testsupport::pixelAt(window.get(), QPoint(5, window->height() / 2)) & 0xFFFFFFu, 0u);
        const QString shots = qEnvironmentVariable("QUILLMERE_SCREENSHOTS");
        if (!shots.isEmpty()) {
            window->grab().save(shots + QStringLiteral("/high-contrast-1100x800.png"));
        }
        // cleanup() resets the switch but not the applied theme, so the theme is applied again
        // here, after the switch is off.
        Palette::setHighContrast(false);
        quillmere::ui::Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
};

QTEST_MAIN(HighContrastTest)
#include "high_contrast_test.moc"
