#include "shell/initial_source.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace quillmere::ui {

void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Moves or copies the files you tick from a folder tree into one folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QCoreApplication::translate("main", "The folder to open; anything else is ignored."),
                                 QStringLiteral("[folder]"));
}

std::optional<QString> initialSourceFrom(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    const QString& first = arguments.front();
    if (first.isEmpty() || !QFileInfo(first).isDir()) {
        return std::nullopt;
    }
    return first;
}

} // namespace quillmere::ui
