#include "shell/initial_source.h"

#include <QFileInfo>

namespace quillmere::ui {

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
