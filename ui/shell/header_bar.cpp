/*
 * Builds the row of icon, title and controls once in the constructor; afterwards only the badge's
 * visibility follows the state. The state's changed signal calls render(), which reads the dry-run
 * switch, and the layout gives or takes back the badge's room. The fill and the bottom line are
 * painted beneath the child widgets.
 */
#include "shell/header_bar.h"

#include "controller/home_page_state.h"
#include "kit/buy_coffee_button.h"
#include "shell/dry_run_badge.h"
#include "shell/quillmere_app.h"
#include "theme/fonts.h"
#include "theme/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace quillmere::ui {

namespace {

/// The application icon, drawn small with slightly rounded corners.
QPixmap roundedIcon(int size, qreal devicePixelRatio)
{
    // Works in device pixels to stay sharp on scaled screens: size 22 at a ratio of 1.5 gives 33
    // pixels a side, still shown as 22.
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap source = QuillmereApp::iconImage().scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap rounded(pixels, pixels);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, pixels, pixels), 5.0 * devicePixelRatio, 5.0 * devicePixelRatio);
    painter.setClipPath(clip);
    painter.drawPixmap(0, 0, source);
    painter.end();
    // Set only after painting: a painter opened on a pixmap with this ratio would scale the sizes
    // above a second time.
    rounded.setDevicePixelRatio(devicePixelRatio);
    return rounded;
}

} // namespace

HeaderBar::HeaderBar(const HomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_badge(new DryRunBadge(this))
    , m_buyCoffee(new BuyCoffeeButton(this))
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setFixedSize(iconSize, iconSize);
    icon->setPixmap(roundedIcon(iconSize, devicePixelRatioF()));
    icon->setAccessibleName(tr("Quillmere icon"));

    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setFont(Fonts::inter(14.0, 600));
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, Palette::color(Palette::textPrimary));
    titleLabel->setPalette(titlePalette);

    auto* layout = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the border line that paintEvent() draws.
    layout->setContentsMargins(16, 0, 14, 1);
    layout->setSpacing(0);
    layout->addWidget(icon);
    layout->addSpacing(10);
    layout->addWidget(titleLabel);
    layout->addStretch(1);
    // The gap is the group's spacing, which a hidden badge does not get.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(badgeGap);
    controls->addWidget(m_badge);
    controls->addWidget(m_buyCoffee);
    layout->addLayout(controls);
    // Called once directly, since the signal reports only later changes and the badge must match
    // the switch from the start.
    render();
    connect(&m_state, &HomePageState::changed, this, &HeaderBar::render);
}

void HeaderBar::render()
{
    m_badge->setVisible(m_state.dryRun());
}

bool HeaderBar::isDryRunShown() const
{
    // Asks for the badge's own hidden flag, because isVisible() would also be false while the
    // window has not been shown yet.
    return !m_badge->isHidden();
}

void HeaderBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Palette::surface));
    // Drawn after the fill, which would otherwise cover it; at a height of 48 the line lies at y =
    // 47.
    painter.fillRect(QRect(0, this->height() - 1, width(), 1), Palette::color(Palette::border));
}

} // namespace quillmere::ui
