// Figures of the real window on a real folder, as its user sees them: the time from the start of
// the program until the main button is painted reading "Flatten All (N)", the program's peak
// memory then, and with --flatten the time of a flatten started from the window (confirmed as a
// user would) until the window says it is done. With --headless the same flatten runs through the
// same controller with no window at all, so the two times differ only by what drawing costs.
//
//   window_bench FOLDER FILES [--flatten | --headless]
//
// Run it under Xvfb (or QT_QPA_PLATFORM=offscreen). Undo logs go where the environment says:
// point LOCALAPPDATA or XDG_STATE_HOME at a scratch folder.

#include "controller/home_page_state.h"
#include "kit/app_dialog.h"
#include "shell/home_page.h"
#include "shell/quillmere_app.h"
#include "shell/resources_init.h"
#include "shell/startup_services.h"
#include "view/action_row.h"
#include "view/home_page_view.h"

#include "kit/app_button.h"
#include "screenless_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

using namespace quillmere::ui;

namespace {

/// The peak resident memory of this process so far, in MiB (Linux), or -1.
long peakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            long kib = 0;
            fields >> kib;
            return kib / 1024;
        }
    }
    return -1;
}

/// Calls `onPaint` after each paint of the watched widget.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> onPaint) : m_onPaint(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            QTimer::singleShot(0, this, m_onPaint);
        }
        return false;
    }

private:
    std::function<void()> m_onPaint;
};

double seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

/// Scans `folder` and flattens all of its `files` files through a controller with no view, and
/// prints how long the flatten took.
int flattenHeadless(const QString& folder, int files)
{
    ScreenlessHost host(true);
    HomePageState state(host);
    QElapsedTimer sinceStart;
    bool started = false;
    bool runSeen = false;
    QObject::connect(&state, &HomePageState::changed, [&] {
        if (!started && !state.scanning() && state.fileCount() == files && state.canStartFlatten()) {
            started = true;
            sinceStart.start();
            state.startFlatten();
            return;
        }
        runSeen = runSeen || (started && state.running());
        if (runSeen && !state.running()) {
            std::printf("flatten without a window: %.3f s (%s); peak memory %ld MiB\n", seconds(sinceStart),
                        qPrintable(state.statusText()), peakMiB());
            QCoreApplication::quit();
        }
    });
    state.initState(folder);
    QCoreApplication::exec();
    if (!runSeen) {
        std::fprintf(stderr, "the flatten of %d files never ran\n", files);
        return 1;
    }
    return 0;
}

/// Presses "Continue" on the confirmation as soon as it is open.
void confirmWhenAsked()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        for (auto* dialog : widget->findChildren<AppDialog*>()) {
            if (dialog->isClosed()) {
                continue;
            }
            dialog->done(QVariant(true));
            return;
        }
    }
    QTimer::singleShot(1, confirmWhenAsked);
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc < 3) {
        std::cerr << "usage: window_bench FOLDER FILES [--flatten | --headless]\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString expected = QStringLiteral("Flatten All (%1)").arg(QString::fromLocal8Bit(argv[2]));
    const bool flatten = argc > 3 && std::string(argv[3]) == "--flatten";
    if (argc > 3 && std::string(argv[3]) == "--headless") {
        const QCoreApplication app(argc, argv);
        return flattenHeadless(folder, std::atoi(argv[2]));
    }

    QApplication app(argc, argv);
    quillmereInitResources();
    std::ostringstream quiet;
    StartupServices::loadAll(StartupServices::standard(), quiet);
    const QuillmereApp quillmere(folder);
    QuillmereApp::setUp(app);
    const std::unique_ptr<HomePage> window = quillmere.createWindow();
    HomePageState& state = window->state();
    QAbstractButton* button = window->view()->actionRow()->mainButton();

    double listShown = -1;
    double flattenStarted = -1;
    bool runSeen = false;
    QObject::connect(&state, &HomePageState::changed, [&] {
        if (flattenStarted >= 0 && state.running()) {
            runSeen = true;
        }
        if (runSeen && !state.running()) {
            const double took = seconds(sinceStart) - flattenStarted;
            std::printf("flatten from the window: %.3f s (%s); peak memory %ld MiB\n", took,
                        qPrintable(state.statusText()), peakMiB());
            QApplication::quit();
        }
    });
    const PaintWatch watch(button, [&] {
        if (listShown >= 0 || button->text() != expected) {
            return;
        }
        listShown = seconds(sinceStart);
        std::printf("start to \"%s\" painted: %.3f s; peak memory %ld MiB\n", qPrintable(expected), listShown,
                    peakMiB());
        std::fflush(stdout);
        if (!flatten) {
            QApplication::quit();
            return;
        }
        flattenStarted = seconds(sinceStart);
        state.startFlatten();
        confirmWhenAsked();
    });

    window->show();
    const int status = QApplication::exec();
    if (listShown < 0) {
        std::fprintf(stderr, "the main button never read \"%s\"\n", qPrintable(expected));
        return 1;
    }
    return status;
}
