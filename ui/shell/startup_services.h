#pragma once
// The services loaded before the window opens: the folder picker, the standard folders and the
// typefaces. Each runs in its own guard; a failure prints one line to standard output and the
// start-up goes on without it.

#include <QString>

#include <functional>
#include <ostream>
#include <vector>

namespace quillmere::ui {

class StartupServices {
public:
    struct Service {
        QString name;
        std::function<void()> load; ///< throws to report a failure
    };

    /// The program's services, in loading order.
    static std::vector<Service> standard();
    /// Loads each service in order; a failing one prints failureLine() to `out`.
    /// Returns the number of services that failed.
    static int loadAll(const std::vector<Service>& services, std::ostream& out);
    /// "<name> threw an error: <error>. The app may not function as expected until <name> is removed."
    static QString failureLine(const QString& name, const QString& error);
};

} // namespace quillmere::ui
