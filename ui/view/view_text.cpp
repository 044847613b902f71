#include "view/view_text.h"

#include "theme/fonts.h"
#include "theme/palette.h"
#include "view/view_accessible.h"

#include <cmath>

namespace quillmere::ui::viewtext {

QLabel* label(const QString& text, const QFont& font, QRgb colour, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setFont(font);
    result->setTextFormat(Qt::PlainText);
    setColour(result, colour);
    return result;
}

QLabel* icon(char16_t glyph, qreal pixelSize, QRgb colour, QWidget* parent)
{
    auto* result = label(QString(), Fonts::icons(pixelSize), colour, parent);
    // The glyph is a private-use character: read aloud it would be noise beside the words. Marked
    // before it shows, since a reader may be told of the text as soon as it is set.
    markDecorative(result);
    if (Fonts::hasIcons()) {
        result->setText(QString(QChar(glyph)));
    }
    const int side = static_cast<int>(std::ceil(pixelSize));
    result->setFixedSize(side, side);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

void setColour(QLabel* label, QRgb colour)
{
    if (colourOf(label) == colour && label->property("quillmereColour").isValid()) {
        return;
    }
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::color(colour));
    label->setPalette(palette);
    label->setProperty("quillmereColour", QVariant::fromValue(static_cast<uint>(colour)));
}

QRgb colourOf(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText).rgba();
}

} // namespace quillmere::ui::viewtext
