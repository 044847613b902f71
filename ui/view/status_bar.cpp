/*
 * Shows the state's status text and, once a total is known, a group with pace, count, track and
 * percentage. Every value is pulled from the state in render(), which the owner must call after a
 * change, as no signal is connected here. One distinction shapes the progress part: running, ended
 * cleanly, or ended incomplete. It decides the track's length and colour and whether the
 * percentage is computed or simply 100.
 */
#include "view/status_bar.h"

#include "controller/home_page_state.h"
#include "controller/run_text.h"
#include "theme/fonts.h"
#include "theme/palette.h"
#include "view/elided_text.h"
#include "view/progress_track.h"
#include "view/view_accessible.h"
#include "view/view_text.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace quillmere::ui {

StatusBar::StatusBar(const HomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_text(new ElidedText(Fonts::inter(11.0, 400), Palette::textSecondary, this))
    , m_progress(new QWidget(this))
    , m_pace(viewtext::label(QString(), Fonts::inter(11.0, 400), Palette::textMuted, m_progress))
    , m_count(viewtext::label(QString(), Fonts::inter(11.0, 400), Palette::textMuted, m_progress))
    , m_track(new ProgressTrack(m_progress))
    , m_percent(viewtext::label(QString(), Fonts::inter(11.0, 400), Palette::textMuted, m_progress))
{
    setObjectName(QStringLiteral("statusBar"));
    m_text->setObjectName(QStringLiteral("statusText"));
    m_count->setObjectName(QStringLiteral("progressCount"));
    m_percent->setObjectName(QStringLiteral("progressPercent"));
    // Room for "100%" so the bar does not move as the number grows.
    m_percent->setMinimumWidth(QFontMetrics(m_percent->font()).horizontalAdvance(QStringLiteral("100%")));
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* group = new QHBoxLayout(m_progress);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    m_pace->setObjectName(QStringLiteral("progressPace"));
    group->addWidget(m_pace);
    group->addSpacing(12);
    group->addWidget(m_count);
    group->addSpacing(10);
    group->addWidget(m_track);
    group->addSpacing(8);
    group->addWidget(m_percent);

    auto* layout = new QHBoxLayout(this);
    // The top margin of 1 keeps the contents below the border line that paintEvent() draws along
    // the top row.
    layout->setContentsMargins(16, 1, 16, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text, 1);
    layout->addSpacing(16);
    layout->addWidget(m_progress);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Comes before render(), which may send an accessibility event for this bar and so make Qt
    // look up its interface; the factory has to be in place by then.
    installViewAccessibility();
    render();
}

double StatusBar::ratio(std::int64_t current, std::int64_t total)
{
    if (total < 1) {
        return 0.0;
    }
    // The clamp covers counts outside the total: 12 of 10 gives 1.0, and a negative count gives
    // 0.0.
    return std::clamp(static_cast<double>(current) / static_cast<double>(total), 0.0, 1.0);
}

int StatusBar::percent(std::int64_t current, std::int64_t total, bool running)
{
    if (!running) {
        return 100;
    }
    if (total < 1) {
        return 0;
    }
    // Whole percent with an exact half going up, in integers so that 1 of 8 gives 13.
    const std::int64_t handled = std::clamp<std::int64_t>(current, 0, total);
    // Adding total before dividing by twice the total rounds to nearest: 3 of 8 is (600 + 8) / 16
    // = 38. Rounding also means 199 of 200 already shows 100 while the run goes on.
    return static_cast<int>((200 * handled + total) / (2 * total));
}

void StatusBar::render()
{
    const QString status = m_state.statusText();
    if (m_text->text() != status) {
        m_text->setText(status);
        // A reader hears the status when it settles; during a run the file names change too fast
        // to hear, and the progress bar's value tells the pace instead.
        if (!m_state.running() && QAccessible::isActive()) {
            QAccessibleEvent changed(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }
    const std::int64_t total = m_state.progressTotal();
    const std::int64_t current = m_state.progressCurrent();
    // Without a total the whole group is hidden, so the early return below may leave old texts in
    // its labels.
    m_progress->setVisible(total > 0);
    if (total <= 0) {
        return;
    }
    const bool running = m_state.running();
    const auto pace = m_state.itemsPerSecond();
    m_pace->setVisible(running && pace.has_value());
    // The pace is an optional and is read only when present; after a run its label is hidden and
    // keeps its last text.
    if (running && pace) {
        m_pace->setText(paceText(*pace, m_state.secondsLeft(), m_state.runKind() == RunKind::undo));
    }
    // Full and green only for a run that went to its end without an error.
    const bool complete = !running && !m_state.lastRunIncomplete();
    const QString count = QStringLiteral("%1 / %2").arg(countText(current), countText(total));
    if (m_count->text() != count) {
        m_count->setText(count);
    }
    // The last argument is !complete, not running, so that an incomplete run keeps its real
    // figure: stopped at 30 of 120 it shows 25%, where passing running would give 100%.
    const QString percentText = QStringLiteral("%1%").arg(percent(current, total, !complete));
    if (m_percent->text() != percentText) {
        m_percent->setText(percentText);
    }
    // A clean end fills the track even if current is below total; otherwise the length follows the
    // ratio, so a stop at 30 of 120 stays at 0.25 in the muted colour.
    m_track->setProgress(complete ? 1.0 : ratio(current, total), running    ? Palette::accent
                                                                 : complete ? Palette::successGreen
                                                                            : Palette::textMuted);
}

void StatusBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Palette::surface));
    painter.fillRect(QRect(0, 0, width(), 1), Palette::color(Palette::border));
}

} // namespace quillmere::ui
