/*
 * Draws a small chip whose click opens a donation dialog, and builds that dialog. Fill and outline
 * fade separately but get their targets together in refreshLook, so both follow the same hover
 * state. The chip's look and size come from one icon-and-label object rebuilt on each use, while
 * the dialog's primary action closes the dialog first and then launches the page.
 */
#include "kit/buy_coffee_button.h"

#include "kit/app_dialog.h"
#include "kit/app_dialog_action.h"
#include "kit/color_transition.h"
#include "kit/icon_label.h"
#include "kit/launch_url.h"
#include "theme/fonts.h"
#include "theme/icons.h"
#include "theme/palette.h"

#include <QPainter>

#include <cmath>

namespace quillmere::ui {

namespace {

constexpr qreal glyphSize = 12.0;
constexpr qreal iconGap = 5.0;

// Both sizeHint and paintEvent go through here, so the space asked for matches what is drawn. The
// label is fetched on each call, not read from the button's text().
IconLabel content()
{
    return IconLabel(Icons::coffee, glyphSize, iconGap, Fonts::inter(10.5, 500), BuyCoffeeButton::label());
}

} // namespace

BuyCoffeeButton::BuyCoffeeButton(QWidget* parent)
    : KitButton(parent)
    , m_fill(new ColorTransition(this, fadeMs))
    , m_outline(new ColorTransition(this, fadeMs))
{
    setText(label());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The chip passes itself as the window; the dialog covers the top-level window that holds it.
    connect(this, &QAbstractButton::clicked, this, [this] { showDonationDialog(this); });
    refreshLook(false);
}

QString BuyCoffeeButton::label()
{
    return tr("Buy me a coffee");
}

QString BuyCoffeeButton::donationMessage()
{
    return tr("If Quillmere saved you time and brought a smile, consider supporting its development!");
}

QString BuyCoffeeButton::buyLabel()
{
    // The cup stays outside the translated string, so translators deal with the plain label alone.
    return QStringLiteral("\u2615 ") + label();
}

// The dialog deletes itself once closed, so a caller that keeps the returned pointer must guard
// it, for example with a QPointer.
AppDialog* BuyCoffeeButton::showDonationDialog(QWidget* window)
{
    auto* dialog = new AppDialog(donationMessage(), window);
    dialog->addClosingAction(tr("Close"), false);
    // Added second, so it stands to the right of "Close"; being primary, it also answers Enter.
    // The dialog is the connection's context, so the handler cannot run after the dialog is gone.
    connect(dialog->addAction(buyLabel(), true), &QAbstractButton::clicked, dialog, [dialog] {
        // Closing comes first; the launch needs nothing from the dialog, so it may follow.
        dialog->done();
        launchUrl();
    });
    dialog->open();
    return dialog;
}

QColor BuyCoffeeButton::targetFill() const
{
    return Palette::color(isHovered() ? Palette::accentTint : Palette::transparent);
}

QColor BuyCoffeeButton::targetOutline() const
{
    return Palette::color(isHovered() ? Palette::withOpacity(Palette::accent, 0.5) : Palette::border);
}

void BuyCoffeeButton::refreshLook(bool animate)
{
    m_fill->setTarget(targetFill(), animate);
    m_outline->setTarget(targetOutline(), animate);
}

QSize BuyCoffeeButton::sizeHint() const
{
    const QSizeF natural = content().naturalSize();
    // A content width of 97.2 becomes 98 + 18 = 116, plus the focus margins.
    return {static_cast<int>(std::ceil(natural.width())) + 2 * horizontalPadding + 2 * focusMargin,
            shapeHeight + 2 * focusMargin};
}

void BuyCoffeeButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF shape = shapeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill->current());
    painter.drawRoundedRect(shape, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_outline->current(), 1.0));
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    const QColor accent = Palette::color(Palette::accent);
    content().paint(painter, shape.adjusted(horizontalPadding, 0, -horizontalPadding, 0), accent, accent);
    paintFocusRing(painter, shape, radius);
}

} // namespace quillmere::ui
