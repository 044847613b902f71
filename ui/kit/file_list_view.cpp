/*
 * Turns clicks and key presses on a row into one callback with the row number. Both ways end in
 * tapRow, which checks the enabled flag and the callback. The view keeps no selection of its own:
 * the ticks live in the model, and the keys act on the current row. It also makes the delegate
 * drop its per-row fades when row numbers change meaning, and tracks whether focus came from the
 * keyboard.
 */
#include "kit/file_list_view.h"

#include "kit/file_row_delegate.h"
#include "kit/kit_button.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quillmere::ui {

FileListView::FileListView(QWidget* parent) : QListView(parent), m_delegate(new FileRowDelegate(this))
{
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Tab can focus the list but a click cannot, so clicking a row does not move focus here.
    setFocusPolicy(Qt::TabFocus);
    viewport()->setAttribute(Qt::WA_Hover, true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    connect(this, &QAbstractItemView::clicked, this, &FileListView::tapRow);
}

void FileListView::setOnRowTap(std::function<void(int row)> onRowTap)
{
    m_onRowTap = std::move(onRowTap);
}

void FileListView::setRowsEnabled(bool enabled)
{
    m_rowsEnabled = enabled;
    // The pointer may be resting on a row, with no move event to refresh its cursor.
    updateCursor(viewport()->mapFromGlobal(QCursor::pos()));
}

void FileListView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model()) {
        // Without this the old model would still clear the fades, and setting the same model twice
        // would connect everything double.
        disconnect(old, nullptr, m_delegate, nullptr);
    }
    QListView::setModel(model);
    m_delegate->forgetRows();
    if (model != nullptr) {
        const auto forget = [this] { m_delegate->forgetRows(); };
        connect(model, &QAbstractItemModel::modelReset, m_delegate, forget);
        connect(model, &QAbstractItemModel::layoutChanged, m_delegate, forget);
        connect(model, &QAbstractItemModel::rowsInserted, m_delegate, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, m_delegate, forget);
        connect(model, &QAbstractItemModel::rowsMoved, m_delegate, forget);
    }
}

void FileListView::tapRow(const QModelIndex& index)
{
    if (m_rowsEnabled && index.isValid() && m_onRowTap) {
        // Runs a copy, so the callback may call setOnRowTap without destroying itself mid-call.
        const auto action = m_onRowTap;
        action(index.row());
    }
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A held key acts once; its repeats are swallowed by the accept below.
        if (m_rowsEnabled && !event->isAutoRepeat()) {
            tapRow(currentIndex());
        }
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void FileListView::focusInEvent(QFocusEvent* event)
{
    // Coming back to the window keeps the earlier answer, so the ring returns only if it was there
    // before.
    if (event->reason() != Qt::ActiveWindowFocusReason) {
        m_keyboardFocus = KitButton::isKeyboardFocusReason(event->reason());
    }
    QListView::focusInEvent(event);
    // Give keyboard users a row to act on.
    if (!currentIndex().isValid() && model() != nullptr && model()->rowCount() > 0) {
        setCurrentIndex(model()->index(0, 0));
    }
}

void FileListView::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason) {
        m_keyboardFocus = false;
    }
    QListView::focusOutEvent(event);
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    updateCursor(event->position().toPoint());
    QListView::mouseMoveEvent(event);
}

bool FileListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter) {
        updateCursor(static_cast<QHoverEvent*>(event)->position().toPoint());
    }
    return QListView::viewportEvent(event);
}

void FileListView::updateCursor(const QPoint& viewportPos)
{
    if (!indexAt(viewportPos).isValid()) {
        viewport()->unsetCursor();
        return;
    }
    viewport()->setCursor(m_rowsEnabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}

} // namespace quillmere::ui
