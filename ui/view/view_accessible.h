#pragma once
// What assistive technology sees of the view's own widgets: a line of text is static text named
// by its whole text (however it is cut on screen), the status bar is a status bar named by the
// status, and the icon glyphs that only decorate a control are left out of what is read.

class QLabel;

namespace quillmere::ui {

/// Makes the view's widgets report as described above; idempotent.
void installViewAccessibility();

/// Marks `label`, a label showing an icon glyph beside words that say the same, as decoration.
void markDecorative(QLabel* label);

} // namespace quillmere::ui
