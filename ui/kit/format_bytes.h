#pragma once
// The short size text of a file row: "512 B", "1.3 KB", "4.0 MB", "1.25 GB" (quillmere::formatBytes).

#include "quillmere/format_bytes.h"

#include <QString>
#include <QtGlobal>

namespace quillmere::ui {

/// quillmere::formatBytes as a QString.
inline QString formatBytes(qint64 bytes)
{
    return QString::fromStdString(quillmere::formatBytes(bytes));
}

} // namespace quillmere::ui
