#include "shell/initial_source.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace quillmere::ui {

void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Moves or copies the files you tick from a folder tree into one folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("The folder to open; a path that is not a folder is ignored."),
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
