#include "theme/palette.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace quillmere::ui {

namespace {

bool highContrastOn = false;

// Each palette colour and its high-contrast counterpart. Dark as the default, with black grounds,
// light text and light fills that take black marks.
constexpr std::array<std::pair<QRgb, QRgb>, 13> highContrastTable{{
    {Palette::background, 0xFF000000},
    {Palette::surface, 0xFF0A0A0C},
    {Palette::surfaceRaised, 0xFF18181C},
    {Palette::border, 0xFF9A9AA4},
    {Palette::textPrimary, 0xFFFFFFFF},
    {Palette::textSecondary, 0xFFDCDCE2},
    {Palette::textMuted, 0xFFB4B4BE},
    {Palette::accent, 0xFFFFB15E},
    {Palette::accentHover, 0xFFFFC585},
    {Palette::successGreen, 0xFF6EE0AE},
    {Palette::dangerRed, 0xFFFF8A8A},
    {Palette::dangerRedHover, 0xFFFFA3A3},
    // Marks on accent and danger fills: black on the light fills.
    {Palette::white, 0xFF000000},
}};

} // namespace

QRgb Palette::shown(QRgb colour)
{
    if (!highContrastOn) {
        return colour;
    }
    // Matched on red, green and blue, so a tint (accentTint) or a faded colour keeps its alpha.
    const QRgb rgb = colour | 0xFF000000u;
    for (const auto& [plain, strong] : highContrastTable) {
        if (plain == rgb) {
            return (strong & 0x00FFFFFFu) | (colour & 0xFF000000u);
        }
    }
    return colour;
}

void Palette::setHighContrast(bool on)
{
    highContrastOn = on;
}

bool Palette::highContrast()
{
    return highContrastOn;
}

bool Palette::highContrastWanted()
{
    if (qEnvironmentVariable("GTK_THEME").contains(QStringLiteral("HighContrast"), Qt::CaseInsensitive)) {
        return true;
    }
    return QSettings().value(QStringLiteral("appearance/highContrast"), false).toBool();
}

int Palette::alphaFor(double opacity)
{
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    return static_cast<int>(std::floor(255.0 * clamped + 0.5));
}

QRgb Palette::withOpacity(QRgb colour, double opacity)
{
    return qRgba(qRed(colour), qGreen(colour), qBlue(colour), alphaFor(opacity));
}

} // namespace quillmere::ui
