#include "kit/app_dialog.h"

#include "kit/app_dialog_action.h"
#include "kit/kit_accessible.h"
#include "kit/wrapped_text.h"
#include "theme/fonts.h"
#include "theme/palette.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace quillmere::ui {

namespace {

constexpr int sidePadding = 20;
constexpr int topPadding = 16;
constexpr int bottomPadding = 18;

/// The dialog's card: surfaceRaised, radius 9, 1-pixel border outline.
class DialogPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Palette::color(Palette::border), 1.0));
        painter.setBrush(Palette::color(Palette::surfaceRaised));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppDialog::radius - 0.5,
                                AppDialog::radius - 0.5);
    }
};

/// A 1-pixel horizontal line in the border colour.
class DialogRule : public QWidget {
public:
    explicit DialogRule(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter(this).fillRect(rect(), Palette::color(Palette::border));
    }
};

} // namespace

AppDialog* AppDialog::topOpen(QWidget* window)
{
    const auto dialogs = window->findChildren<AppDialog*>(QString(), Qt::FindDirectChildrenOnly);
    const auto open = std::find_if(dialogs.rbegin(), dialogs.rend(),
                                   [](const AppDialog* dialog) { return !dialog->isClosed() && dialog->isVisible(); });
    return open != dialogs.rend() ? *open : nullptr;
}

AppDialog::AppDialog(const QString& message, QWidget* window)
    : QWidget(window != nullptr ? window->window() : nullptr)
    , m_panel(new DialogPanel(this))
    , m_title(new QLabel(title, m_panel))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    KitAccessible::installFactory();
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    hide();

    m_title->setFont(Fonts::inter(13.0, 600));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, Palette::color(Palette::textPrimary));
    m_title->setPalette(titlePalette);

    m_message =
        new WrappedText(message, Fonts::inter(12.5, 400), 12.5, 1.55, Palette::color(Palette::textSecondary), m_panel);

    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, topPadding, 0, bottomPadding);
    panelLayout->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(sidePadding, 0, sidePadding, 0);
    titleRow->addWidget(m_title);
    panelLayout->addLayout(titleRow);
    panelLayout->addSpacing(8);
    panelLayout->addWidget(new DialogRule(m_panel));
    panelLayout->addSpacing(12);
    auto* messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(sidePadding, 0, sidePadding, 0);
    messageRow->addWidget(m_message);
    panelLayout->addLayout(messageRow);
    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(m_bodySlot, 1);
    panelLayout->addSpacing(18);
    m_actionRow = new QHBoxLayout;
    // The actions' focus margin already gives them 2 pixels of room on each side.
    m_actionRow->setContentsMargins(sidePadding - 2, 0, sidePadding - 2, 0);
    m_actionRow->setSpacing(0);
    m_actionRow->addStretch(1);
    panelLayout->addLayout(m_actionRow);

    if (parentWidget() != nullptr) {
        parentWidget()->installEventFilter(this);
    }
}

AppDialog::~AppDialog() = default;

QString AppDialog::titleText() const
{
    return m_title->text();
}

void AppDialog::setTitle(const QString& text)
{
    m_title->setText(text);
    setAccessibleName(text);
}

void AppDialog::setBody(QWidget* body)
{
    body->setParent(m_panel);
    m_bodySlot->addSpacing(12);
    m_bodySlot->addWidget(body, 1);
}

void AppDialog::setMaxPanelWidth(int maxPanelWidth)
{
    m_maxPanelWidth = std::max(minWidth, maxPanelWidth);
    if (isVisible()) {
        placePanel();
    }
}

QString AppDialog::message() const
{
    return m_message->text();
}

AppDialogAction* AppDialog::addAction(const QString& label, bool primary)
{
    auto* action = new AppDialogAction(label, primary, m_panel);
    // Each action is preceded by an 8-pixel gap (less the focus margins of the two neighbours).
    m_actionRow->addSpacing(m_actions.empty() ? 0 : 8 - 2 * AppDialogAction::focusMargin);
    m_actionRow->addWidget(action);
    m_actions.push_back(action);
    return action;
}

AppDialogAction* AppDialog::addClosingAction(const QString& label, bool primary, QVariant value)
{
    AppDialogAction* action = addAction(label, primary);
    connect(action, &QAbstractButton::clicked, this, [this, value] { done(value); });
    return action;
}

void AppDialog::placePanel()
{
    if (parentWidget() == nullptr) {
        return;
    }
    setGeometry(parentWidget()->rect());
    const int room = width() - 2 * windowMargin;
    const int panelWidth = std::clamp(room, minWidth, m_maxPanelWidth);
    QLayout* layout = m_panel->layout();
    layout->activate();
    const int wanted =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(panelWidth) : layout->sizeHint().height();
    // A body scrolls within what the window leaves; a plain message is never cut.
    const int panelHeight = m_bodySlot->isEmpty() ? wanted : std::min(wanted, height() - 2 * windowMargin);
    m_panel->setGeometry((width() - panelWidth) / 2, std::max(0, (height() - panelHeight) / 2), panelWidth,
                         panelHeight);
}

void AppDialog::showOverWindow()
{
    // The control that had the keys gets them back when the dialog closes.
    if (QWidget* opener = QApplication::focusWidget(); opener != nullptr && !isAncestorOf(opener)) {
        m_opener = opener;
    }
    placePanel();
    show();
    raise();
    if (QAccessible::isActive()) {
        // A report is spoken as it opens; a question starts a dialog the reader walks through.
        QAccessibleEvent opened(this, m_actions.size() == 1 ? QAccessible::Alert : QAccessible::DialogStart);
        QAccessible::updateAccessibility(&opened);
    }
    // The default action has the keys: the primary one, else the last.
    const auto primary =
        std::find_if(m_actions.rbegin(), m_actions.rend(), [](const AppDialogAction* a) { return a->isPrimary(); });
    if (primary != m_actions.rend()) {
        (*primary)->setFocus(Qt::OtherFocusReason);
    } else if (!m_actions.empty()) {
        m_actions.back()->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

void AppDialog::open()
{
    showOverWindow();
}

QVariant AppDialog::exec()
{
    QVariant result;
    QEventLoop loop;
    connect(this, &AppDialog::closed, &loop, [&result, &loop](const QVariant& value) {
        result = value;
        loop.quit();
    });
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    showOverWindow();
    loop.exec(QEventLoop::DialogExec);
    return result;
}

void AppDialog::done(const QVariant& value)
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    if (QAccessible::isActive()) {
        QAccessibleEvent ended(this, QAccessible::DialogEnd);
        QAccessible::updateAccessibility(&ended);
    }
    // Hidden with the keys, the dialog would pass them to whatever control comes next in the
    // window; they go back on purpose below, or nowhere, for the window to place.
    if (QWidget* keys = QApplication::focusWidget(); keys != nullptr && isAncestorOf(keys)) {
        keys->clearFocus();
    }
    hide();
    if (parentWidget() != nullptr) {
        parentWidget()->removeEventFilter(this);
        // Keys stay with a dialog still open beneath, not with the window behind both; else they
        // go back to the control that opened the dialog.
        AppDialog* beneath = topOpen(parentWidget());
        const bool openerThere = m_opener && m_opener->isVisible() && m_opener->isEnabled() &&
                                 (beneath == nullptr || beneath->isAncestorOf(m_opener));
        if (openerThere) {
            m_opener->setFocus(Qt::OtherFocusReason);
        } else if (beneath != nullptr) {
            beneath->setFocus(Qt::OtherFocusReason);
        }
    }
    Q_EMIT closed(value);
    deleteLater();
}

bool AppDialog::confirm(QWidget* window, const QString& question)
{
    auto* dialog = new AppDialog(question, window);
    dialog->addClosingAction(tr("Cancel"), false, false);
    dialog->addClosingAction(tr("Continue"), true, true);
    const QVariant value = dialog->exec();
    return value.isValid() && value.toBool();
}

void AppDialog::alert(QWidget* window, const QString& text)
{
    auto* dialog = new AppDialog(text, window);
    dialog->addClosingAction(tr("OK"), false);
    dialog->exec();
}

void AppDialog::paintEvent(QPaintEvent* /*event*/)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(backdropColor));
}

void AppDialog::mousePressEvent(QMouseEvent* event)
{
    m_pressOnBackdrop = !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void AppDialog::mouseReleaseEvent(QMouseEvent* event)
{
    const bool onBackdrop = !m_panel->geometry().contains(event->position().toPoint());
    if (m_pressOnBackdrop && onBackdrop) {
        done();
    }
    m_pressOnBackdrop = false;
    event->accept();
}

void AppDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        done();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const auto primary =
            std::find_if(m_actions.rbegin(), m_actions.rend(), [](const AppDialogAction* a) { return a->isPrimary(); });
        if (primary != m_actions.rend()) {
            (*primary)->click();
        } else if (!m_actions.empty()) {
            m_actions.back()->click();
        }
        return;
    }
    default:
        // Nothing typed here reaches the screen beneath.
        event->accept();
        return;
    }
}

bool AppDialog::focusNextPrevChild(bool next)
{
    // Keep keyboard focus within the dialog: cycle through what takes Tab in its panel, in
    // reading order (a body's controls, then the actions).
    QList<QWidget*> stops;
    for (QWidget* widget : m_panel->findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(m_panel) && widget->isEnabled()) {
            stops.append(widget);
        }
    }
    if (stops.isEmpty()) {
        return true;
    }
    std::stable_sort(stops.begin(), stops.end(), [this](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(m_panel, QPoint());
        const QPoint pb = b->mapTo(m_panel, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    const auto count = static_cast<int>(stops.size());
    const int current = static_cast<int>(stops.indexOf(QApplication::focusWidget()));
    int target = 0;
    if (current < 0) {
        target = next ? 0 : count - 1;
    } else {
        target = (current + (next ? 1 : count - 1)) % count;
    }
    stops[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool AppDialog::event(QEvent* event)
{
    // Every key is the dialog's: taking the override keeps the window's shortcuts from firing.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool AppDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parentWidget() || !isVisible()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Resize:
        placePanel();
        break;
    case QEvent::ShortcutOverride:
        // A key that reaches the window from elsewhere fires none of its shortcuts either.
        event->accept();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // The window takes no drops while the dialog is open: the drag is refused before the
        // window's drop target (an earlier filter, so called after this one) sees it.
        event->ignore();
        return true;
    case QEvent::Drop: {
        event->ignore();
        // A drag already over the window when the dialog opened ends as if it had left.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(parentWidget(), &leave);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillmere::ui
