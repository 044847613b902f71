#pragma once
// Shared pieces of the home screen tests: the real window started on a folder, an undo-log
// folder of its own (and throw-away state, data and home folders), throw-away trees, dialogs
// answered through the window, and a watchdog.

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

/// Writes `content` to `root`/`relative`, making the folders on the way.
inline void writeFile(const QString& root, const QString& relative, const QByteArray& content = "x")
{
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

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
    explicit Screen(std::optional<QString> source, QSize size = {1100, 800})
    {
        qputenv("LOCALAPPDATA", m_appData.path().toLocal8Bit());
        qunsetenv("APPDATA");
        for (const char* name : {"XDG_STATE_HOME", "XDG_DATA_HOME", "HOME"}) {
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

    /// The dialog shown over the window, once there is one.
    AppDialog* waitForDialog() const
    {
        AppDialog* found = nullptr;
        const auto open = [&] {
            for (AppDialog* dialog : window->findChildren<AppDialog*>()) {
                if (!dialog->isClosed() && dialog->isVisible()) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        };
        if (!QTest::qWaitFor(open, 15000)) {
            return nullptr;
        }
        return found;
    }

    /// Clicks the dialog's action labelled `label`; returns the dialog's message.
    QString answer(const QString& label) const
    {
        AppDialog* dialog = waitForDialog();
        if (dialog == nullptr) {
            return QStringLiteral("<no dialog>");
        }
        const QString message = dialog->message();
        for (AppDialogAction* action : dialog->actions()) {
            if (action->text() == label) {
                QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
                return message;
            }
        }
        return QStringLiteral("<no action %1>").arg(label);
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
        window = QuillmereApp(std::move(source)).createWindow();
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        view = window->view();
        QVERIFY(view != nullptr);
    }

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
