/*
 * Shows the controller's log in a list view, or a centred message when there is nothing to list.
 * The view reads either the full line model or the filter stacked on it, and render() picks
 * between them from the controller's setting, then picks the page. scrollToEnd() starts an
 * animation that drives the scroll bar and sets m_followEnd, which makes later growth of the
 * scroll range move the target too. A scroll by the user or a model reset clears that flag.
 */
#include "view/output_log_pane.h"

#include "controller/home_page_state.h"
#include "theme/fonts.h"
#include "theme/palette.h"
#include "view/log_line_delegate.h"
#include "view/log_lines_model.h"
#include "view/problem_lines_filter.h"
#include "view/view_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace quillmere::ui {

OutputLogPane::OutputLogPane(HomePageState& state, QWidget* parent)
    : RoundedBox(6.0, Palette::surface, Palette::border, parent)
    , m_state(state)
    , m_model(new LogLinesModel(state, this))
    , m_problems(new ProblemLinesFilter(this))
    , m_lines(new QListView(this))
    , m_empty(viewtext::label(emptyText(), Fonts::inter(11.5, 400), Palette::textMuted, this))
    , m_pages(new QStackedLayout)
{
    setObjectName(QStringLiteral("outputLog"));
    m_lines->setObjectName(QStringLiteral("logLines"));
    m_empty->setObjectName(QStringLiteral("logEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);

    m_problems->setSourceModel(m_model);
    m_lines->setModel(m_model);
    m_lines->setItemDelegate(new LogLineDelegate(m_lines));
    m_lines->setFrameShape(QFrame::NoFrame);
    // Lines can be chosen with the mouse or the keyboard and copied (Ctrl+C), to paste into a
    // message or a bug report.
    m_lines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setFocusPolicy(Qt::StrongFocus);
    // The shortcut works only while the list or a child of it has the focus, so Ctrl+C elsewhere
    // in the window is left alone.
    auto* copy = new QShortcut(QKeySequence::Copy, m_lines, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, this, &OutputLogPane::copySelection);
    m_lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only while the lines overflow; LogLineDelegate wraps them short of the bar either way.
    m_lines->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_lines->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_lines->verticalScrollBar()->setSingleStep(LogLineDelegate::lineHeight);
    m_lines->setResizeMode(QListView::Adjust);
    m_lines->setLayoutMode(QListView::Batched);
    // Lines are laid out 2000 at a time: a log of 5000 takes three batches, and the scroll range
    // grows with each.
    m_lines->setBatchSize(2000);
    // Neither the list nor its viewport fills its background, so the box's own fill shows behind
    // the lines.
    m_lines->setAutoFillBackground(false);
    m_lines->viewport()->setAutoFillBackground(false);
    m_lines->setAccessibleName(tr("Output Log"));

    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_lines);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 7, 1, 7);
    layout->setSpacing(0);
    layout->addLayout(m_pages);

    m_scroll.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_lines->verticalScrollBar()->setValue(value.toInt()); });
    // Long logs are laid out in batches: the end keeps moving after the scroll has started.
    // Follow it until the user scrolls or the log is replaced.
    QScrollBar* bar = m_lines->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this](int /*min*/, int max) {
        if (!m_followEnd) {
            return;
        }
        // A running animation gets a new end and keeps its easing; once it has finished, the bar
        // jumps straight to the new maximum.
        if (m_scroll.state() == QAbstractAnimation::Running) {
            m_scroll.setEndValue(max);
        } else {
            m_lines->verticalScrollBar()->setValue(max);
        }
    });
    // actionTriggered comes from slider actions, not from setValue(), so the animation's own steps
    // do not end the following.
    connect(bar, &QScrollBar::actionTriggered, this, [this] {
        m_followEnd = false;
        m_scroll.stop();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_followEnd = false; });
    render();
}

QString OutputLogPane::emptyText()
{
    return tr("No output yet");
}

void OutputLogPane::render()
{
    // Narrowed only while asked: the whole log goes to the view unfiltered, at no cost per line.
    QAbstractItemModel* shown = m_state.logProblemsOnly() ? static_cast<QAbstractItemModel*>(m_problems) : m_model;
    // Setting a model gives the view a new selection model and drops the selection, so it is done
    // only when the model really changes.
    if (m_lines->model() != shown) {
        m_lines->setModel(shown);
    }
    // Counts the rows of the model on show. With 40 lines and no problem among them, the filter
    // has 0 rows while m_model has 40, so the message speaks of errors and warnings instead of an
    // empty log.
    const bool none = shown->rowCount() == 0;
    m_empty->setText(none && m_model->rowCount() > 0 ? tr("No errors or warnings") : emptyText());
    m_pages->setCurrentWidget(none ? static_cast<QWidget*>(m_empty) : m_lines);
}

QString OutputLogPane::selectedText() const
{
    QModelIndexList rows = m_lines->selectionModel() ? m_lines->selectionModel()->selectedRows() : QModelIndexList();
    // selectedRows() promises no order, so the rows are sorted to copy in log order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& row : rows) {
        lines << row.data(Qt::DisplayRole).toString();
    }
    return lines.join(QLatin1Char('\n'));
}

void OutputLogPane::copySelection()
{
    // With nothing selected the clipboard keeps what it had.
    if (const QString text = selectedText(); !text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

void OutputLogPane::scrollToEnd(int durationMs)
{
    if (m_model->rowCount() == 0) {
        return;
    }
    // Lays out pending lines first, so that maximum() below already counts them; later batches
    // arrive through rangeChanged.
    m_lines->doItemsLayout();
    QScrollBar* bar = m_lines->verticalScrollBar();
    m_followEnd = true;
    m_scroll.stop();
    m_scroll.setDuration(durationMs);
    // Starts from the present position, so a call during a running scroll carries on from there
    // without a jump.
    m_scroll.setStartValue(bar->value());
    m_scroll.setEndValue(bar->maximum());
    m_scroll.start();
}

} // namespace quillmere::ui
