/*
 * Writes a byte count in the largest unit it reaches, in steps of 1024: 1536 gives 1.5 KB.
 */
#include "kit/format_bytes.h"

#include <cmath>

namespace quillmere::ui {

namespace {

QString withDecimals(double value, int decimals, const char* unit)
{
    const double scale = std::pow(10.0, decimals);
    // Rounds halves up: 1280 bytes are 1.25 KB, and 12.5 + 0.5 is floored to 13, giving 1.3.
    const double rounded = std::floor(value * scale + 0.5) / scale;
    return QString::number(rounded, 'f', decimals) + QLatin1Char(' ') + QLatin1String(unit);
}

} // namespace

QString formatBytes(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = 1024 * kib;
    constexpr qint64 gib = 1024 * mib;
    const auto n = static_cast<double>(bytes);
    if (bytes < kib) {
        return QString::number(bytes) + QStringLiteral(" B");
    }
    if (bytes < mib) {
        return withDecimals(n / static_cast<double>(kib), 1, "KB");
    }
    if (bytes < gib) {
        return withDecimals(n / static_cast<double>(mib), 1, "MB");
    }
    // GB is the last unit, so larger counts stay in it.
    return withDecimals(n / static_cast<double>(gib), 2, "GB");
}

} // namespace quillmere::ui
