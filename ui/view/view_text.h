#pragma once
// Small helpers for the plain texts of the home screen: a label in a given font and palette
// colour, and a label showing one icon glyph.

#include <QFont>
#include <QLabel>
#include <QRgb>
#include <QString>

namespace quillmere::ui::viewtext {

/// A label with `text` in `font` and the palette colour `colour`.
QLabel* label(const QString& text, const QFont& font, QRgb colour, QWidget* parent);
/// A label showing the icon `glyph` at `pixelSize` in `colour`, centred in a square box.
QLabel* icon(char16_t glyph, qreal pixelSize, QRgb colour, QWidget* parent);
/// Changes the text colour of a label made by label() or icon().
void setColour(QLabel* label, QRgb colour);
/// The colour a label made here is drawn in.
QRgb colourOf(const QLabel* label);

} // namespace quillmere::ui::viewtext
