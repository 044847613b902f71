#pragma once
// Real files for the Qt tests of the screen and its controller, written with Qt's own file calls.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace qmtest {

/// Writes `content` to `root`/`relative`, making the folders on the way; a file that cannot be
/// written ends the test program, as nothing after it would mean anything.
inline void writeFile(const QString& root, const QString& relative, const QByteArray& content = "x")
{
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

} // namespace qmtest
