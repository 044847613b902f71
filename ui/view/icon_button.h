#pragma once
// A bare icon that runs an action (the filter box's clear mark): the glyph in textMuted,
// textSecondary while hovered; no fill.

#include "kit/kit_button.h"

namespace quillmere::ui {

class IconButton : public KitButton {
    Q_OBJECT
public:
    IconButton(char16_t glyph, qreal glyphSize, const QString& name, QWidget* parent = nullptr);

    QColor glyphColour() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void refreshLook(bool animate) override;

private:
    char16_t m_glyph;
    qreal m_glyphSize;
};

} // namespace quillmere::ui
