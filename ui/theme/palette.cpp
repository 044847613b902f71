#include "theme/palette.h"

#include <algorithm>
#include <cmath>

namespace quillmere::ui {

int Palette::alphaFor(double opacity)
{
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    return static_cast<int>(std::floor(255.0 * clamped + 0.5));
}

QRgb Palette::withOpacity(QRgb colour, double opacity)
{
    return qRgba(qRed(colour), qGreen(colour), qBlue(colour), alphaFor(opacity));
}

} // namespace quillmere::ui
