/*
 * Draws a wide button over two alternative contents, an invitation row and a folder chip, and
 * shows the one that fits the state's source path. Clicks go straight to the state object, and
 * nothing here changes the path itself. No change signal is connected here, so render() has to be
 * called after the state changes: it swaps the contents and gives two colour transitions their new
 * targets, and paintEvent() draws with whatever colours they have reached.
 */
#include "view/source_zone.h"

#include "controller/home_page_state.h"
#include "kit/color_transition.h"
#include "kit/text_icon_button.h"
#include "theme/fonts.h"
#include "theme/icons.h"
#include "theme/palette.h"
#include "view/folder_chip.h"
#include "view/view_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quillmere::ui {

SourceZone::SourceZone(HomePageState& state, QWidget* parent)
    : KitButton(parent)
    , m_state(state)
    , m_empty(new QWidget(this))
    , m_emptyLabel(viewtext::label(emptyText(), Fonts::inter(12.0, 400), Palette::textSecondary, m_empty))
    , m_chip(new FolderChip(this))
    , m_frame(new ColorTransition(this, fadeMs))
    , m_fill(new ColorTransition(this, fadeMs))
{
    setObjectName(QStringLiteral("sourceZone"));
    setText(tr("Source folder"));
    setToolTip(tr("Choose the folder to flatten (Ctrl+O)"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_emptyLabel->setObjectName(QStringLiteral("emptyZoneText"));

    auto* emptyRow = new QHBoxLayout(m_empty);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    emptyRow->setSpacing(0);
    emptyRow->addStretch(1);
    emptyRow->addWidget(viewtext::icon(Icons::folderUpload, 20.0, Palette::textMuted, m_empty));
    emptyRow->addSpacing(10);
    emptyRow->addWidget(m_emptyLabel);
    emptyRow->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(focusMargin, focusMargin, focusMargin, focusMargin);
    layout->setSpacing(0);
    layout->addWidget(m_empty);
    layout->addWidget(m_chip);
    // The row lies over the button, so presses on it must fall through to the zone to count as its
    // click. The chip is left out because the attribute also covers child widgets, and its clear
    // button needs its own clicks.
    for (QWidget* content : {m_empty, static_cast<QWidget*>(m_emptyLabel)}) {
        content->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    connect(this, &QAbstractButton::clicked, &m_state, &HomePageState::pickSource);
    connect(m_chip->clearButton(), &QAbstractButton::clicked, &m_state, &HomePageState::clearSource);
    render();
}

void SourceZone::render()
{
    const bool running = m_state.running();
    setInteractive(!running);
    const auto& source = m_state.sourcePath();
    m_empty->setVisible(!source.has_value());
    m_chip->setVisible(source.has_value());
    if (source) {
        m_chip->setFolder(*source, !running);
    }
    // Named for what it does and what it holds, for a screen reader.
    //: %1 is the name of the chosen folder.
    const QString name =
        source ? tr("Choose source folder: %1").arg(FolderChip::displayName(*source)) : tr("Choose source folder");
    // Renders can repeat with the same folder; the name is set only when it differs, so a reader
    // is not told of it again.
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
    m_chip->clearButton()->setAccessibleName(tr("Clear source folder"));
    // m_placed is still false on the constructor's render, so the first colours are set without a
    // fade; later renders animate.
    refreshLook(m_placed);
    m_placed = true;
}

QString SourceZone::emptyText()
{
    return tr("Drop a folder here, or click to browse");
}

QColor SourceZone::targetFrame() const
{
    // A drag outranks a chosen folder: with both, the frame is the full accent, not the 45% one.
    if (m_state.dragHovering()) {
        return Palette::color(Palette::accent);
    }
    if (m_state.sourcePath()) {
        return Palette::color(Palette::withOpacity(Palette::accent, 0.45));
    }
    return Palette::color(Palette::border);
}

QColor SourceZone::targetFill() const
{
    return Palette::color(m_state.dragHovering() ? Palette::accentTint : Palette::surface);
}

void SourceZone::refreshLook(bool animate)
{
    m_frame->setTarget(targetFrame(), animate);
    m_fill->setTarget(targetFill(), animate);
}

QSize SourceZone::sizeHint() const
{
    // The focus margin is added above and below, so the drawn box itself keeps zoneHeight.
    return {400, zoneHeight + 2 * focusMargin};
}

QSize SourceZone::minimumSizeHint() const
{
    return {120, zoneHeight + 2 * focusMargin};
}

void SourceZone::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF shape = shapeRect();
    // The tint is translucent: lay it over the surface so the box never shows the ground through.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::color(Palette::background));
    painter.drawRoundedRect(shape, radius, radius);
    painter.setBrush(m_fill->current());
    painter.drawRoundedRect(shape, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_frame->current(), 1.0));
    // A one-pixel pen is centred on its path. Moving the path in by half a pixel keeps the line
    // inside the box and on whole pixels: a left edge at 4 is stroked from 4 to 5.
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    paintFocusRing(painter, shape, radius);
}

} // namespace quillmere::ui
