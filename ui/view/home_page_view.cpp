#include "view/home_page_view.h"

#include "controller/home_page_state.h"
#include "kit/app_button.h"
#include "kit/app_dialog.h"
#include "kit/buy_coffee_button.h"
#include "kit/category_pill.h"
#include "kit/checkbox_mode_tile.h"
#include "kit/checkbox_option_tile.h"
#include "kit/file_list_view.h"
#include "kit/kit_button.h"
#include "kit/quick_link.h"
#include "kit/text_icon_button.h"
#include "view/action_row.h"
#include "view/dest_row.h"
#include "view/file_list_box.h"
#include "view/file_list_section.h"
#include "view/filter_box.h"
#include "view/folder_chip.h"
#include "view/icon_button.h"
#include "view/options_section.h"
#include "view/output_log_label_row.h"
#include "view/output_log_pane.h"
#include "view/run_history_list.h"
#include "view/source_section.h"
#include "view/source_zone.h"
#include "view/status_bar.h"

#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillmere::ui {

namespace {

constexpr int workTopMargin = 16;
constexpr int workBottomMargin = 14;

} // namespace

HomePageView::HomePageView(HomePageState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("homePageView"));

    // --- Work area: one block that scrolls when the window is too short for it ---------------
    m_workArea = new QScrollArea(this);
    m_workArea->setObjectName(QStringLiteral("workArea"));
    m_workArea->setFrameShape(QFrame::NoFrame);
    m_workArea->setWidgetResizable(true);
    m_workArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_workArea->setFocusPolicy(Qt::NoFocus);
    m_workArea->viewport()->setAutoFillBackground(false);
    m_workArea->setAutoFillBackground(false);
    // The Tab key visits the controls in the order they are made: every region makes its
    // controls in reading order, and the regions are made top to bottom.
    m_workContent = new QWidget;
    m_workContent->setObjectName(QStringLiteral("workContent"));
    m_workContent->setAutoFillBackground(false);
    m_source = new SourceSection(m_state, m_workContent);
    m_files = new FileListSection(m_state, m_workContent);
    m_options = new OptionsSection(m_state, m_workContent);
    auto* work = new QVBoxLayout(m_workContent);
    // The kit controls keep a focus margin around their shapes; the regions step their plain
    // widgets in by as much, so every drawn edge is sideMargin from the window's edge.
    const int edge = sideMargin - KitButton::focusMargin;
    work->setContentsMargins(edge, workTopMargin, edge, 0);
    work->setSpacing(0);
    work->addWidget(m_source);
    work->addSpacing(14);
    // The file list takes what room the work area has beyond what the others need.
    work->addWidget(m_files, 1);
    work->addSpacing(16);
    work->addWidget(m_options);
    work->addStretch();
    m_workArea->setWidget(m_workContent);
    m_workArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    // --- Action row: under the work area, never scrolled out of sight ---------------------
    m_actionsHolder = new QWidget(this);
    m_actions = new ActionRow(m_state, m_actionsHolder);
    auto* actionMargins = new QVBoxLayout(m_actionsHolder);
    actionMargins->setContentsMargins(edge, 16 - AppButton::focusMargin, edge, workBottomMargin);
    actionMargins->addWidget(m_actions);

    // --- Output log ----------------------------------------------------------------------
    m_logLabelHolder = new QWidget(this);
    m_logLabel = new OutputLogLabelRow(m_state, m_logLabelHolder);
    auto* labelMargins = new QVBoxLayout(m_logLabelHolder);
    labelMargins->setContentsMargins(sideMargin, 8, sideMargin - KitButton::focusMargin, 6);
    labelMargins->addWidget(m_logLabel);

    m_logHolder = new QWidget(this);
    m_logPane = new OutputLogPane(m_state, m_logHolder);
    auto* logMargins = new QVBoxLayout(m_logHolder);
    logMargins->setContentsMargins(sideMargin, 0, sideMargin, 14);
    logMargins->addWidget(m_logPane);
    m_logHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_logHolder->setMinimumHeight(64);

    m_status = new StatusBar(m_state, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_workArea, 4);
    layout->addWidget(m_actionsHolder);
    layout->addWidget(m_logLabelHolder);
    layout->addWidget(m_logHolder, 1);
    layout->addWidget(m_status);

    connect(m_workArea->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fitWorkAreaMargin(); });
    m_workContent->installEventFilter(this);
    connect(&m_state, &HomePageState::changed, this, &HomePageView::render);
    render();
}

void HomePageView::render()
{
    m_source->render();
    m_files->render();
    m_options->render();
    m_actions->render();
    m_logLabel->render();
    m_logPane->render();
    m_status->render();
    renderHistory();
}

AppDialog* HomePageView::historyDialog() const
{
    return m_history;
}

RunHistoryList* HomePageView::historyList() const
{
    return m_history ? m_historyList.data() : nullptr;
}

void HomePageView::renderHistory()
{
    if (!m_state.historyOpen()) {
        if (m_history) {
            m_history->done();
        }
        return;
    }
    if (m_history) {
        m_historyList->render();
        return;
    }
    //: The history's message; "Undo" and "Forget" are the labels of the buttons of each run.
    m_history = new AppDialog(tr("Every run Quillmere has recorded, newest first. \"Undo\" puts a run's "
                                 "files back where they were; \"Forget\" sets it aside and leaves its "
                                 "files where they are now."),
                              this);
    //: The title of the dialog listing every recorded run.
    m_history->setTitle(tr("History"));
    m_history->setMaxPanelWidth(historyWidth);
    m_historyList = new RunHistoryList(m_state);
    m_history->setBody(m_historyList);
    m_history->addClosingAction(tr("Close"), false);
    HomePageState* state = &m_state;
    connect(m_history, &AppDialog::closed, this, [state] { state->closeHistory(); });
    m_history->open();
}

void HomePageView::focusFilter()
{
    QLineEdit* field = m_files->filterBox()->field();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

void HomePageView::focusLog()
{
    m_logPane->lines()->setFocus(Qt::ShortcutFocusReason);
}

void HomePageView::focusStart(bool folderChosen)
{
    QWidget* start =
        folderChosen ? static_cast<QWidget*>(m_actions->mainButton()) : static_cast<QWidget*>(m_source->zone());
    start->setFocus(Qt::OtherFocusReason);
}

bool HomePageView::eventFilter(QObject* watched, QEvent* event)
{
    // The work area's content asks for a new height whenever a region grows or shrinks.
    // Its new size hint is settled only once every nested layout has run: look after them.
    if (watched == m_workContent && event->type() == QEvent::LayoutRequest) {
        QMetaObject::invokeMethod(this, &HomePageView::lendLogRoom, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void HomePageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    lendLogRoom();
}

void HomePageView::lendLogRoom()
{
    // The work area takes four shares of the room and the log one. When the work area's content
    // is a little taller than its share, the log lends it the difference, down to logFloor, so
    // nothing is cut off by a few pixels; only a window shorter than that scrolls. The work area
    // grows no taller than its content with every file row shown: room beyond that is the log's.
    const int room = height() - m_actionsHolder->sizeHint().height() - m_logLabelHolder->height() - m_status->height();
    const int content = m_workContent->sizeHint().height();
    const int logLeft = room - content;
    const int cap = logLeft < room / 5 ? std::max(logFloor, logLeft) : QWIDGETSIZE_MAX;
    if (m_logHolder->maximumHeight() != cap) {
        m_logHolder->setMaximumHeight(cap);
    }
    const int most =
        static_cast<int>(std::min<qint64>(QWIDGETSIZE_MAX, qint64{content} + m_files->listBox()->growthRoom()));
    if (m_workArea->maximumHeight() != most) {
        m_workArea->setMaximumHeight(most);
    }
}

void HomePageView::fitWorkAreaMargin()
{
    // Keep the work area's right edge in line with the log pane whether or not its scroll bar shows.
    QScrollBar* bar = m_workArea->verticalScrollBar();
    const int edge = sideMargin - KitButton::focusMargin;
    const int right = bar->maximum() > 0 ? std::max(0, edge - bar->sizeHint().width()) : edge;
    QMargins margins = m_workContent->layout()->contentsMargins();
    if (margins.right() != right) {
        margins.setRight(right);
        m_workContent->layout()->setContentsMargins(margins);
    }
}

} // namespace quillmere::ui
