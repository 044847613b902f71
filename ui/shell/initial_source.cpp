#include "shell/initial_source.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace quillmere::ui {

namespace {

/// The context of the command line's help for translators.
struct CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

} // namespace

void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        CommandLine::tr("Moves or copies the files you tick from a folder tree into one folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    //: The name of the one argument in the help's list of arguments; the same word as in "[folder]".
    parser.addPositionalArgument(CommandLine::tr("folder"),
                                 CommandLine::tr("The folder to open; a path that is not a folder is ignored."),
                                 //: The one argument in the help's usage line: optional, hence the brackets.
                                 CommandLine::tr("[folder]"));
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
