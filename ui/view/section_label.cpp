/*
 * Sets up a plain-text label once, in its constructor, colouring it through the view's shared
 * helper and fixing its size policy so that layouts keep it at its size hint.
 */
#include "view/section_label.h"

#include "theme/fonts.h"
#include "theme/palette.h"
#include "view/view_text.h"

namespace quillmere::ui {

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont font = Fonts::inter(11.0, 500);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    setFont(font);
    setTextFormat(Qt::PlainText);
    viewtext::setColour(this, Palette::textMuted);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace quillmere::ui
