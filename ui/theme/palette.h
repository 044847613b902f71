#pragma once
// The thirteen colours every part of the screen draws with, and the opacity rule.

#include <QColor>
#include <QRgb>

namespace quillmere::ui {

class Palette {
public:
    static constexpr QRgb background = 0xFF121214;
    static constexpr QRgb surface = 0xFF18181A;
    static constexpr QRgb surfaceRaised = 0xFF222226;
    static constexpr QRgb border = 0xFF2D2D32;
    static constexpr QRgb textPrimary = 0xFFE3E3E8;
    static constexpr QRgb textSecondary = 0xFF9E9EA8;
    static constexpr QRgb textMuted = 0xFF5E5E68;
    static constexpr QRgb accent = 0xFFE58C3A;
    static constexpr QRgb accentHover = 0xFFF09838;
    static constexpr QRgb accentTint = 0x1CE58C3A;
    static constexpr QRgb successGreen = 0xFF4CAF86;
    static constexpr QRgb dangerRed = 0xFFE05555;
    static constexpr QRgb dangerRedHover = 0xFFCC4444;

    /// Text, icons and marks drawn on accent or dangerRed fills.
    static constexpr QRgb white = 0xFFFFFFFF;
    /// Where a control has no fill.
    static constexpr QRgb transparent = 0x00000000;

    /// Alpha for an opacity: 255 × opacity rounded to the nearest integer, halves up
    /// (0.5 → 0x80, 0.45 → 0x73, 0.4 → 0x66).
    static int alphaFor(double opacity);
    /// The colour with its red, green and blue kept and the alpha of `opacity`.
    static QRgb withOpacity(QRgb colour, double opacity);
    /// A palette value as a QColor (keeps the alpha).
    static QColor color(QRgb colour) { return QColor::fromRgba(colour); }
};

} // namespace quillmere::ui
