#include "shell/home_page.h"

#include "kit/app_dialog.h"
#include "shell/dry_run_badge.h"
#include "shell/quillmere_app.h"
#include "theme/palette.h"
#include "view/status_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace quillmere::ui {

namespace {

// What lies under an open dialog takes no input, so a reader is told it is not showing.
class BeneathDialogsAccessible : public QAccessibleWidget {
public:
    explicit BeneathDialogsAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Pane) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (AppDialog::topOpen(widget()->window()) != nullptr) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }
};

// The window is a frame named by its title; the dry-run badge is text that reads as it shows.
QAccessibleInterface* shellFactory(const QString& /*className*/, QObject* object)
{
    if (auto* page = qobject_cast<HomePage*>(object)) {
        return new QAccessibleWidget(page, QAccessible::Window);
    }
    if (auto* region = qobject_cast<HomePageView*>(object)) {
        return new BeneathDialogsAccessible(region);
    }
    if (auto* header = qobject_cast<HeaderBar*>(object)) {
        return new BeneathDialogsAccessible(header);
    }
    if (auto* badge = qobject_cast<DryRunBadge*>(object)) {
        return new QAccessibleWidget(badge, QAccessible::StaticText, DryRunBadge::shownText());
    }
    return nullptr;
}

} // namespace

HomePage::HomePage(std::optional<QString> initialSource, std::shared_ptr<const FlattenEngine> engine, QWidget* parent)
    : QWidget(parent)
    , m_initialSource(std::move(initialSource))
    , m_host(this)
    , m_state(m_host, std::move(engine))
    , m_header(m_state, this)
    , m_view(m_state, this)
    , m_dropTarget(this, m_state)
    , m_notifier(m_state, this)
    , m_memory(*this, m_state)
{
    static const bool accessible = [] {
        QAccessible::installFactory(shellFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&m_header);
    layout->addWidget(&m_view, 1);
    m_host.setLogPane(m_view.logPane());

    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, &m_view, &HomePageView::focusFilter);
    // The whole job by keyboard: choose, run, undo, look at the log.
    const auto shortcut = [this](QKeySequence keys, auto action) {
        auto* key = new QShortcut(keys, this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence::Open, [this] { m_state.pickSource(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { runMainAction(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { runMainAction(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
        if (m_state.canUndo()) {
            m_state.startUndo();
        }
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { m_view.focusLog(); });
    // The control that had the keys may have been disabled by the run (the file list's rows) and
    // lost them: once the run's report has gone, keys with nowhere to be go where work starts, as
    // soon as it takes them again (the list is read anew first).
    connect(&m_state, &HomePageState::runFinished, this, [this] {
        m_keysToPlace = QApplication::focusWidget() == nullptr;
        placeLostKeys();
    });
    connect(&m_state, &HomePageState::changed, this, &HomePage::placeLostKeys);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setContext(Qt::WindowShortcut);
    connect(refresh, &QShortcut::activated, &m_state, &HomePageState::refresh);
    // The window's title carries a run's percentage, for the task bar while it is elsewhere.
    connect(&m_state, &HomePageState::changed, this, &HomePage::showProgressInTitle);
    auto* history = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    history->setContext(Qt::WindowShortcut);
    connect(history, &QShortcut::activated, &m_state, &HomePageState::openHistory);

    m_state.initState(m_initialSource);
}

HomePage::~HomePage()
{
    // Nothing the widgets do on their way out reaches them back through the controller.
    m_state.blockSignals(true);
    m_state.dispose();
}

void HomePage::runMainAction()
{
    // What the main button does now: start (the question follows), or stop a run.
    if (m_state.running()) {
        m_state.requestCancel();
    } else if (m_state.canStartFlatten()) {
        m_state.startFlatten();
    }
}

void HomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_firstShow, false)) {
        // The first key goes where the work starts: the folder, or the run once there is one.
        m_view.focusStart(m_initialSource.has_value());
    }
}

void HomePage::showProgressInTitle()
{
    const std::int64_t total = m_state.progressTotal();
    QString title = QuillmereApp::title;
    if (m_state.running() && total > 0) {
        title = QStringLiteral("%1% \u2014 ").arg(StatusBar::percent(m_state.progressCurrent(), total, true)) + title;
    }
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

void HomePage::placeLostKeys()
{
    if (!m_keysToPlace || m_state.running() || m_state.scanning() || AppDialog::topOpen(this) != nullptr) {
        return;
    }
    m_keysToPlace = false;
    if (QApplication::focusWidget() == nullptr) {
        m_view.focusStart(m_state.sourcePath().has_value());
    }
}

void HomePage::closeEvent(QCloseEvent* event)
{
    if (m_state.running()) {
        // The run is not cut off unasked: the window goes once the user chose to stop it.
        event->ignore();
        m_state.requestClose([self = QPointer<HomePage>(this)] {
            if (self) {
                QMetaObject::invokeMethod(self, &QWidget::close, Qt::QueuedConnection);
            }
        });
        return;
    }
    m_memory.keepGeometry();
    m_state.dispose();
    QWidget::closeEvent(event);
}

void HomePage::paintEvent(QPaintEvent* /*event*/)
{
    QPainter(this).fillRect(rect(), Palette::color(Palette::background));
}

} // namespace quillmere::ui
