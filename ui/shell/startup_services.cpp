/*
 * Builds the list of start-up services and runs them in order, each inside its own try block. A
 * service reports failure by throwing; the loop turns the exception into one line on the given
 * stream, counts it and goes on to the next. The typefaces entry really loads something, while the
 * other two only test that what the program relies on is there.
 */
#include "shell/startup_services.h"

#include "theme/fonts.h"

#include <QApplication>
#include <QStandardPaths>

#include <exception>
#include <stdexcept>

namespace quillmere::ui {

std::vector<StartupServices::Service> StartupServices::standard()
{
    return {
        {QStringLiteral("FolderPicker"),
         [] {
             // The picker is Qt's file dialog; it needs a running widgets application.
             if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
                 throw std::runtime_error("no widgets application is running");
             }
         }},
        {QStringLiteral("StandardFolders"),
         [] {
             if (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).isEmpty()) {
                 throw std::runtime_error("the user's data folder is unknown");
             }
         }},
        {QStringLiteral("Typefaces"),
         [] {
             const QStringList missing = Fonts::load();
             if (!missing.isEmpty()) {
                 // One exception names all the missing files, so three unloaded fonts still count
                 // as one failed service.
                 throw std::runtime_error("could not load " + missing.join(QStringLiteral(", ")).toStdString());
             }
         }},
    };
}

QString StartupServices::failureLine(const QString& name, const QString& error)
{
    return name + QStringLiteral(" threw an error: ") + error +
           QStringLiteral(". The app may not function as expected until ") + name + QStringLiteral(" is removed.");
}

int StartupServices::loadAll(const std::vector<Service>& services, std::ostream& out)
{
    int failures = 0;
    for (const Service& service : services) {
        QString error;
        try {
            service.load();
            continue;
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        } catch (...) {
            // A thrown value that is no std::exception carries no known text, but must still be
            // caught here or the remaining services would be skipped.
            error = QStringLiteral("unknown error");
        }
        ++failures;
        out << failureLine(service.name, error).toStdString() << std::endl;
    }
    return failures;
}

} // namespace quillmere::ui
