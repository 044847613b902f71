// quillmere-kit-sheet: writes a PNG with every control of the kit in every state.
// Usage: quillmere-kit-sheet [OUTPUT.png]   (default: kit-sheet.png)
// Renders offscreen unless a platform is chosen with QT_QPA_PLATFORM.

#include "kit_sheet/kit_sheet.h"
#include "shell/quillmere_app.h"
#include "shell/resources_init.h"
#include "theme/fonts.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    quillmereInitResources();
    quillmere::ui::Fonts::load();
    quillmere::ui::QuillmereApp::setUp(app);

    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kit-sheet.png");
    const QImage sheet = quillmere::ui::KitSheet().render();
    if (!sheet.save(output)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("%s\n", qPrintable(output));
    return 0;
}
