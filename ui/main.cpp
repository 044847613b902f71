// Quillmere: flattens a folder tree. The entry point only wires the pieces together.

#include "shell/initial_source.h"
#include "shell/quillmere_app.h"
#include "shell/resources_init.h"
#include "shell/startup_services.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    quillmereInitResources();
    quillmere::ui::StartupServices::loadAll(quillmere::ui::StartupServices::standard(), std::cout);

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst(); // the program's own path
    const quillmere::ui::QuillmereApp quillmere(quillmere::ui::initialSourceFrom(arguments));
    return quillmere.run(app);
}
