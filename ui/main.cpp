// Quillmere: flattens a folder tree. The entry point only wires the pieces together.

#include "shell/initial_source.h"
#include "shell/quillmere_app.h"
#include "shell/resources_init.h"
#include "shell/startup_services.h"

#include "quillmere/build_info.h"

#include <QApplication>
#include <QCommandLineParser>

#include <iostream>

namespace {

/// Prints the help or the version and exits when the command line asks for either. Text needs no
/// window system, so this runs on a core application, before one is opened: it works without a
/// display too.
void answerHelpOrVersion(int& argc, char* argv[])
{
    const QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    quillmere::ui::describeCommandLine(parser);
    // Qt's own options (-platform, -style, ...) are unknown here: the window's parser judges the
    // command line; this one only looks for the two requests.
    static_cast<void>(parser.parse(QCoreApplication::arguments()));
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp();
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationVersion(QString::fromLatin1(quillmere::buildInfo::version));
    answerHelpOrVersion(argc, argv);

    QApplication app(argc, argv);
    QCommandLineParser parser;
    quillmere::ui::describeCommandLine(parser);
    parser.process(app);

    quillmereInitResources();
    quillmere::ui::StartupServices::loadAll(quillmere::ui::StartupServices::standard(), std::cout);

    const quillmere::ui::QuillmereApp quillmere(quillmere::ui::initialSourceFrom(parser.positionalArguments()));
    return quillmere.run(app);
}
