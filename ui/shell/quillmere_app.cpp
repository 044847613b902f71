#include "shell/quillmere_app.h"

#include "controller/translations.h"
#include "shell/home_page.h"
#include "theme/palette.h"
#include "theme/theme.h"

#include "quillmere/build_info.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>

namespace quillmere::ui {

QuillmereApp::QuillmereApp(std::optional<QString> initialSource) : m_initialSource(std::move(initialSource))
{
}

void QuillmereApp::setUp(QApplication& app)
{
    QCoreApplication::setApplicationName(title);
    QCoreApplication::setOrganizationName(title);
    // Ties the windows to the installed desktop entry: its name and icon in docks and task bars.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(buildInfo::applicationId));
    // The window speaks the user's language where it has a catalogue for it, and writes numbers
    // and dates as that language does; else US English, as it was written.
    QLocale::setDefault(installTranslations(app));
    QApplication::setWindowIcon(icon());
    Palette::setHighContrast(Palette::highContrastWanted());
    Theme::apply(app);
}

QPixmap QuillmereApp::iconImage()
{
    return QPixmap(QStringLiteral(":/images/app_icon.png"));
}

QIcon QuillmereApp::icon()
{
    return QIcon(iconImage());
}

std::unique_ptr<HomePage> QuillmereApp::createWindow(std::shared_ptr<const FlattenEngine> engine) const
{
    auto window = std::make_unique<HomePage>(m_initialSource, std::move(engine));
    window->setWindowTitle(title);
    window->setWindowIcon(icon());
    window->setMinimumSize(560, 480);
    if (window->memory().restoreGeometry()) {
        return window;
    }
    // Tall enough to show the whole work area, from the source zone to the action row, without
    // scrolling; smaller screens get nine tenths of their free area.
    QSize size(1080, 860);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize free = screen->availableGeometry().size() * 0.9;
        size = size.boundedTo(free).expandedTo(window->minimumSize());
    }
    window->resize(size);
    return window;
}

int QuillmereApp::run(QApplication& app) const
{
    setUp(app);
    const std::unique_ptr<HomePage> window = createWindow();
    window->show();
    return QApplication::exec();
}

} // namespace quillmere::ui
