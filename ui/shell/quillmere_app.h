#pragma once
// The application: title "Quillmere", the desktop entry it belongs to, the dark theme, the
// en-US locale, the window icon, and the home page as its one window.

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <memory>
#include <optional>

class QApplication;

namespace quillmere::ui {

class FlattenEngine;
class HomePage;

class QuillmereApp {
public:
    static inline const QString title = QStringLiteral("Quillmere");

    explicit QuillmereApp(std::optional<QString> initialSource);

    const std::optional<QString>& initialSource() const { return m_initialSource; }

    /// Names (with the desktop file name, the application id), theme and locale of the running
    /// application.
    static void setUp(QApplication& app);
    /// The application icon (assets/app_icon.png, embedded).
    static QPixmap iconImage();
    static QIcon icon();

    /// The main window: a HomePage titled "Quillmere" with the icon, at its initial size.
    std::unique_ptr<HomePage> createWindow(std::shared_ptr<const FlattenEngine> engine = {}) const;
    /// Shows the window and runs the event loop until it is closed.
    int run(QApplication& app) const;

private:
    std::optional<QString> m_initialSource;
};

} // namespace quillmere::ui
