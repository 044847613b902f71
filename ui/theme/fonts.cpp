/*
 * Registers the embedded font files with Qt once and builds fonts sized in logical pixels. load()
 * fills the shared variables below, which hasIcons() and later calls of load() read back, so
 * hasIcons() stays false until load() has run.
 */
#include "theme/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace quillmere::ui {

namespace {

const char* const fontResources[] = {
    ":/fonts/Inter-Regular.otf",         ":/fonts/Inter-Medium.otf",          ":/fonts/Inter-SemiBold.otf",
    ":/fonts/JetBrainsMono-Regular.ttf", ":/fonts/MaterialIcons-Regular.ttf",
};

bool g_loaded = false;
bool g_hasIcons = false;
QStringList g_missing;

QFont::Weight qtWeight(int weight)
{
    // Weights fall to the step below them: 550 gives Medium, 700 DemiBold, and less than 500
    // Normal.
    if (weight >= 600) {
        return QFont::DemiBold;
    }
    if (weight >= 500) {
        return QFont::Medium;
    }
    return QFont::Normal;
}

} // namespace

QStringList Fonts::load()
{
    if (!g_loaded) {
        // Set before the loop, so a file that failed is not tried again and later calls return the
        // same list.
        g_loaded = true;
        for (const char* resource : fontResources) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(resource)) < 0) {
                g_missing << QString::fromLatin1(resource);
            }
        }
        g_hasIcons = QFontDatabase::families().contains(iconFamily);
    }
    return g_missing;
}

void Fonts::setPixelSizeF(QFont& font, qreal pixelSize)
{
    // Point sizes are converted with the screen's logical DPI when text is laid out, so a point
    // size of px × 72 / dpi yields exactly px logical pixels, fractions included.
    qreal dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpi = screen->logicalDotsPerInchY();
    }
    // At 96 dpi, also the value used without a screen, 13.5 pixels become 13.5 × 72 / 96 = 10.125
    // points.
    font.setPointSizeF(pixelSize * 72.0 / dpi);
}

QFont Fonts::inter(qreal pixelSize, int weight)
{
    QFont font(interFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(qtWeight(weight));
    setPixelSizeF(font, pixelSize);
    return font;
}

QFont Fonts::mono(qreal pixelSize)
{
    QFont font(monoFamily);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    setPixelSizeF(font, pixelSize);
    return font;
}

QFont Fonts::icons(qreal pixelSize)
{
    QFont font(iconFamily);
    // Whole pixels here, unlike the text fonts: 17.6 becomes 18.
    font.setPixelSize(qRound(pixelSize));
    return font;
}

bool Fonts::hasIcons()
{
    return g_hasIcons;
}

} // namespace quillmere::ui
