#pragma once
// The header's donation chip: coffee cup (12) + 5 + "Buy me a coffee" in Inter 10.5/500, both
// accent; radius 5; outline border (accent at 0.5 while hovered); fill none (accentTint while
// hovered); 100 ms fade. A click shows the donation dialog and does not wait for it.

#include "kit/kit_button.h"

namespace quillmere::ui {

class AppDialog;
class ColorTransition;

class BuyCoffeeButton : public KitButton {
    Q_OBJECT
public:
    static constexpr int shapeHeight = 24;
    static constexpr qreal radius = 5.0;
    static constexpr int fadeMs = 100;
    static constexpr int horizontalPadding = 9;
    /// The chip's label, "Buy me a coffee", in the user's language.
    static QString label();
    /// The donation dialog's message in the user's language.
    static QString donationMessage();
    /// The dialog's action that opens the donation page: a cup, then label().
    static QString buyLabel();

    explicit BuyCoffeeButton(QWidget* parent = nullptr);

    /// Shows the donation dialog over `window` and returns it (already open).
    static AppDialog* showDonationDialog(QWidget* window);

    QColor targetFill() const;
    QColor targetOutline() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void refreshLook(bool animate) override;

private:
    ColorTransition* m_fill;
    ColorTransition* m_outline;
};

} // namespace quillmere::ui
