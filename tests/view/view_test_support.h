#pragma once
// Shared pieces of the home screen tests: the real window started on a folder, an undo-log
// folder of its own (and throw-away state, data and home folders), throw-away trees, dialogs
// answered through the window, and a watchdog.

#include "qt_files.h"
#include "ui_test_support.h"

#include "controller/home_page_state.h"
#include "kit/app_button.h"
#include "kit/app_dialog.h"
#include "kit/app_dialog_action.h"
#include "shell/home_page.h"
#include "shell/quillmere_app.h"
#include "view/home_page_view.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>

namespace viewtest {

using namespace quillmere::ui;

using qmtest::writeFile;

/// Every file under `root`, as paths relative to it, sorted.
inline QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(QDir(root).relativeFilePath(it.next()));
    }
    files.sort();
    return files;
}

/// The window as the program opens it, on `source`, with undo logs kept in a folder of its own.
class Screen {
public:
    explicit Screen(std::optional<QString> source, QSize size = {1100, 800},
                    std::shared_ptr<const FlattenEngine> engine = {})
        : m_engine(std::move(engine))
    {
        qputenv("LOCALAPPDATA", m_appData.path().toLocal8Bit());
        qunsetenv("APPDATA");
        for (const char* name : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) {
            const QString folder = m_appData.path() + QLatin1Char('/') + QLatin1String(name);
            QDir().mkpath(folder);
            qputenv(name, folder.toLocal8Bit());
        }
        open(std::move(source), size);
        // A failing test never waits forever on a dialog: close whatever is still open.
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            if (auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                picker->reject();
            }
            if (window) {
                for (AppDialog* dialog : window->findChildren<AppDialog*>()) {
                    dialog->done();
                }
            }
        });
        m_watchdog.start(60000);
    }

    /// Closes the window and opens a new one as the program would, with the same folders: what
    /// it shows on opening is read from the disk again.
    void reopen(std::optional<QString> source, QSize size = {1100, 800})
    {
        view = nullptr;
        window.reset();
        open(std::move(source), size);
    }

    HomePageState& state() const { return window->state(); }

    /// The topmost dialog shown over the window, once there is one.
    AppDialog* waitForDialog() const
    {
        AppDialog* found = nullptr;
        const auto open = [&] {
            // Dialogs are the window's children in the order they were opened: the last is on top.
            for (AppDialog* dialog : window->findChildren<AppDialog*>()) {
                if (!dialog->isClosed() && dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        };
        if (!QTest::qWaitFor(open, 15000)) {
            return nullptr;
        }
        return found;
    }

    /// Clicks the dialog's action labelled `label`; returns the dialog's message.
    QString answer(const QString& label) const
    {
        // Another dialog may stay open beneath (the history): wait for one that has the action.
        AppDialogAction* chosen = nullptr;
        AppDialog* top = nullptr;
        const bool found = QTest::qWaitFor(
            [&] {
                top = waitForDialog();
                for (AppDialogAction* action : top != nullptr ? top->actions() : std::vector<AppDialogAction*>()) {
                    if (action->text() == label) {
                        chosen = action;
                    }
                }
                return chosen != nullptr;
            },
            15000);
        if (top == nullptr) {
            return QStringLiteral("<no dialog>");
        }
        if (!found) {
            return QStringLiteral("<no action %1>").arg(label);
        }
        const QString message = top->message();
        QTest::mouseClick(chosen, Qt::LeftButton, {}, chosen->rect().center());
        return message;
    }

    bool noDialogOpen() const
    {
        for (AppDialog* dialog : window->findChildren<AppDialog*>()) {
            if (!dialog->isClosed()) {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<HomePage> window;
    HomePageView* view = nullptr;

private:
    void open(std::optional<QString> source, QSize size)
    {
        window = QuillmereApp(std::move(source)).createWindow(m_engine);
        if (size.isValid()) {
            window->resize(size); // else the size the program gives its window
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        view = window->view();
        QVERIFY(view != nullptr);
    }

    std::shared_ptr<const FlattenEngine> m_engine;
    QTemporaryDir m_appData;
    QTimer m_watchdog;
};

/// Answers the next folder picker with `folder`. The picker waits in a loop of its own, so it is
/// answered from a timer that looks for it on every turn of that loop.
inline void answerNextPicker(const QString& folder, QString* title)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, folder, title] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (picker == nullptr) {
            return;
        }
        // The picker loads folders in the background and may still change its line edit, so it is
        // steered into the folder, with nothing typed, until it reports exactly that choice.
        picker->setDirectory(folder);
        if (auto* typed = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            typed->clear();
        }
        if (picker->selectedFiles() != QStringList{folder}) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        *title = picker->windowTitle();
        static_cast<QDialog*>(picker)->accept();
    });
    poll->start();
}

/// Clicks a widget in its middle.
inline void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace viewtest
