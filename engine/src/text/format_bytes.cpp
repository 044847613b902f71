#include "quillmere/format_bytes.h"

#include <charconv>
#include <cmath>

namespace quillmere {

namespace {

// Rounded to `decimals` places, an exact tie rounding up, and written with exactly that many;
// std::to_chars never follows the C locale (which a Qt program sets from the environment).
std::string withDecimals(double value, int decimals, const char* unit)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::floor(value * scale + 0.5) / scale;
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    return std::string(buffer, written.ptr) + ' ' + unit;
}

} // namespace

std::string formatBytes(std::int64_t bytes)
{
    constexpr std::int64_t kib = 1024;
    constexpr std::int64_t mib = kib * 1024;
    constexpr std::int64_t gib = mib * 1024;
    const auto value = static_cast<double>(bytes);
    if (bytes < kib) {
        return std::to_string(bytes) + " B";
    }
    if (bytes < mib) {
        return withDecimals(value / static_cast<double>(kib), 1, "KB");
    }
    if (bytes < gib) {
        return withDecimals(value / static_cast<double>(mib), 1, "MB");
    }
    return withDecimals(value / static_cast<double>(gib), 2, "GB");
}

} // namespace quillmere
