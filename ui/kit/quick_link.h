#pragma once
// A bare text link ("All", "None", "Clear"): Inter 11, accent while hovered and textMuted
// otherwise, switching at once; no underline, no fill; the text itself is the clickable area.

#include "kit/kit_button.h"

namespace quillmere::ui {

class QuickLink : public KitButton {
    Q_OBJECT
public:
    /// The least width and height of the place that takes a click, in pixels.
    static constexpr int leastTarget = 24;

    explicit QuickLink(const QString& label, QWidget* parent = nullptr);

    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void refreshLook(bool animate) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QSizeF textSize() const;
};

} // namespace quillmere::ui
