#pragma once
// Turning the command line into the folder the screen starts with.

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace quillmere::ui {

/// Declares the window's command line on `parser`: --help, --version and one optional
/// positional argument, `folder`.
void describeCommandLine(QCommandLineParser& parser);

/// The first argument, exactly as typed, when it names an existing folder (checked now, relative
/// paths against the working directory); nothing otherwise. Further arguments are ignored.
std::optional<QString> initialSourceFrom(const QStringList& arguments);

} // namespace quillmere::ui
