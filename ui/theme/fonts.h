#pragma once
// The embedded typefaces: Inter for all interface text, JetBrains Mono for the output log and
// Material Icons for glyphs. Each is loaded from the application's resources; a missing one
// leaves Qt's fallback (a system font) in its place.

#include <QFont>
#include <QString>
#include <QStringList>

namespace quillmere::ui {

class Fonts {
public:
    static inline const QString interFamily = QStringLiteral("Inter");
    static inline const QString monoFamily = QStringLiteral("JetBrains Mono");
    static inline const QString iconFamily = QStringLiteral("Material Icons");

    /// Registers the embedded font files with Qt. Returns the resource files that could not be
    /// loaded (empty when all were). Safe to call more than once.
    static QStringList load();

    /// Inter at a size in logical pixels (fractions allowed) and a weight (400, 500, 600).
    static QFont inter(qreal pixelSize, int weight = 400);
    /// JetBrains Mono regular at a size in logical pixels.
    static QFont mono(qreal pixelSize);
    /// The icon font at a size in logical pixels.
    static QFont icons(qreal pixelSize);
    /// Whether the icon font is available; without it glyphs are left out rather than drawn as boxes.
    static bool hasIcons();

    /// Sets a font's size in logical pixels, keeping fractions (QFont::setPixelSize takes ints).
    static void setPixelSizeF(QFont& font, qreal pixelSize);
};

} // namespace quillmere::ui
