#pragma once
// The program's one message box: a panel (surfaceRaised, radius 9, 1-pixel border) centred over
// a dimmed backdrop that covers the whole window. Title "Quillmere", a rule, the message
// wrapped over as many lines as it needs, and the actions pushed to the right in the order they
// were added. 420 wide where the window leaves room, never under 320.
//
// A dialog that shows more (the history of runs) takes a body of its own under the message, a
// title of its own and a wider panel, at most the window's height less its margins.
//
// It closes with a value (an action), or without one (a click on the backdrop, or Esc); an
// invalid QVariant stands for "no value". Enter runs the primary action. Callers either wait
// for the value (exec) or show it and carry on (open); either way it deletes itself once closed.
// It opens with its default action (the primary one, else the last) holding the keys and gives
// them back to the control that had them when it closes. While it is open the window beneath
// takes no input: every key goes to the dialog (no shortcut
// of the window fires) and nothing can be dropped on the window.

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quillmere::ui {

class AppDialogAction;
class WrappedText;

class AppDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int minWidth = 320;
    static constexpr int maxWidth = 420;
    static constexpr int windowMargin = 16;
    static constexpr qreal radius = 9.0;
    static constexpr QRgb backdropColor = 0x8A000000;
    static inline const QString title = QStringLiteral("Quillmere");

    /// A dialog over `window`'s top-level window. Nothing is shown until exec() or open().
    AppDialog(const QString& message, QWidget* window);
    ~AppDialog() override;

    /// Puts `title` in place of "Quillmere".
    void setTitle(const QString& title);
    /// Puts `body` (taken over) between the message and the actions, taking the height the window
    /// leaves; for a dialog that shows more than a sentence.
    void setBody(QWidget* body);
    /// Widens the panel up to `maxWidth` where the window leaves room (default maxWidth).
    void setMaxPanelWidth(int maxWidth);

    /// A new action at the end of the row; whoever connects to its clicked() closes the dialog
    /// with done().
    AppDialogAction* addAction(const QString& label, bool primary);
    /// An action that closes the dialog with `value` (invalid: no value).
    AppDialogAction* addClosingAction(const QString& label, bool primary, QVariant value = {});

    /// Shows the dialog and waits (in a local event loop) until it closes; returns its value.
    QVariant exec();
    /// Shows the dialog and returns at once.
    void open();
    /// Closes the dialog with `value` (invalid: no value). Further calls do nothing.
    void done(const QVariant& value = {});

    bool isClosed() const { return m_closed; }
    QWidget* panel() const { return m_panel; }
    QString titleText() const;
    QString message() const;
    const std::vector<AppDialogAction*>& actions() const { return m_actions; }

    /// The open dialog drawn topmost over `window` (a top-level window), or null.
    static AppDialog* topOpen(QWidget* window);

    /// Asks a yes/no question with "Cancel" and "Continue"; no value counts as no.
    static bool confirm(QWidget* window, const QString& question);
    /// Reports `text` with a single "OK", and waits until it is closed.
    static void alert(QWidget* window, const QString& text);

Q_SIGNALS:
    /// The dialog closed; `value` is invalid when it closed without one.
    void closed(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showOverWindow();
    void placePanel();

    QWidget* m_panel;
    QLabel* m_title;
    WrappedText* m_message;
    QVBoxLayout* m_bodySlot;
    int m_maxPanelWidth = maxWidth;
    QHBoxLayout* m_actionRow;
    std::vector<AppDialogAction*> m_actions;
    bool m_closed = false;
    bool m_pressOnBackdrop = false;
    QPointer<QWidget> m_opener; ///< had the keys before the dialog opened
};

} // namespace quillmere::ui
