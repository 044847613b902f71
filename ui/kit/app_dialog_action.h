#pragma once
// A button of a dialog's action row: height 32, radius 6, label in Inter 12/500. Primary:
// accent, accentHover while hovered, white label. Plain: transparent, border while hovered,
// 1-pixel border outline, textSecondary label. Fill fades over 110 ms.

#include "kit/kit_button.h"

namespace quillmere::ui {

class ColorTransition;

class AppDialogAction : public KitButton {
    Q_OBJECT
public:
    static constexpr int shapeHeight = 32;
    static constexpr qreal radius = 6.0;
    static constexpr int fadeMs = 110;
    static constexpr int horizontalPadding = 14;

    AppDialogAction(const QString& label, bool primary, QWidget* parent = nullptr);

    bool isPrimary() const { return m_primary; }
    QColor targetFill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void refreshLook(bool animate) override;

private:
    bool m_primary;
    ColorTransition* m_fill;
};

} // namespace quillmere::ui
