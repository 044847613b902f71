#pragma once
// The short size text of a file row: "512 B", "1.3 KB", "4.0 MB", "1.25 GB".

#include <QString>
#include <QtGlobal>

namespace quillmere::ui {

/// Bytes below 1024 as an integer with " B"; then KB and MB with one decimal and GB with two.
/// The unit is chosen before rounding (1048575 → "1024.0 KB"); ties round up; "." always.
QString formatBytes(qint64 bytes);

} // namespace quillmere::ui
