#pragma once
// Renders every control of the kit in each of its states into one image, so the whole kit can
// be looked at at a glance. Each sample is a real widget put into its state by real events
// (enter, press, keyboard focus) and grabbed once its fades have run.

#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace quillmere::ui {

class KitSheet {
public:
    /// The whole sheet.
    QImage render();

private:
    struct Sample {
        QString caption;
        QPixmap pixmap;
    };
    struct Section {
        QString title;
        std::vector<Sample> samples;
    };

    /// Shows `control` alone in a window of `size` on `ground`, runs `prepare`, waits for the
    /// fades and grabs the window.
    static QPixmap capture(QWidget* control, QSize size, std::function<void(QWidget*)> prepare, unsigned ground);
    static void hover(QWidget* control);
    static void press(QWidget* control);
    static void focus(QWidget* control);
    static void settle(int ms);

    void addButtons();
    void addSmallButtons();
    void addSelectionControls();
    void addFileList();
    void addDialogs();
    void addShell();
    void addPalette();

    std::vector<Section> m_sections;
};

} // namespace quillmere::ui
