#pragma once
// The scrolling file list: a QListView over a FileRowModel, painted by FileRowDelegate, with
// uniform row heights so a list of a million rows opens and scrolls at once. A click on a row
// (press and release on the same row), or Space/Enter on the current row, runs the row action
// with the row number. With rows disabled the rows keep their look and hover, show the
// forbidden cursor and ignore clicks.

#include <QListView>

#include <functional>

namespace quillmere::ui {

class FileRowDelegate;

class FileListView : public QListView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

    /// Runs on a click on a row (typically: toggle that file).
    void setOnRowTap(std::function<void(int row)> onRowTap);
    void setRowsEnabled(bool enabled);
    bool rowsEnabled() const { return m_rowsEnabled; }
    FileRowDelegate* rowDelegate() const { return m_delegate; }
    /// The current row shows the focus ring: the list has focus and got it from the keyboard.
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

    void setModel(QAbstractItemModel* model) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateCursor(const QPoint& viewportPos);
    void tapRow(const QModelIndex& index);

    FileRowDelegate* m_delegate;
    std::function<void(int)> m_onRowTap;
    bool m_rowsEnabled = true;
    bool m_keyboardFocus = false;
};

} // namespace quillmere::ui
