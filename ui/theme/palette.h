#pragma once
// The thirteen colours every part of the screen draws with, and the opacity rule. A high-contrast
// variant (text at least 4.5:1 against its ground, controls 3:1) stands in for them when chosen:
// every colour reaches the screen through color(), which swaps it for its counterpart.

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
    /// A palette value as a QColor as drawn now (keeps the alpha).
    static QColor color(QRgb colour) { return QColor::fromRgba(shown(colour)); }
    /// The colour as drawn now: with the high-contrast variant on, a palette colour's counterpart
    /// with the same alpha; any other colour as it is.
    static QRgb shown(QRgb colour);

    /// Draws with the high-contrast variant from now on (or not); set before the window is made.
    static void setHighContrast(bool on);
    static bool highContrast();
    /// Whether the desktop asks for high contrast: a high-contrast GTK theme (GTK_THEME), or the
    /// setting "appearance/highContrast" in the program's settings.
    static bool highContrastWanted();
};

} // namespace quillmere::ui
