/*
 * Folds text to a form for comparison: it decomposes letters, drops their accent marks and
 * lower-cases the rest.
 */
#include "controller/search_text.h"

#include "quillmere/folder_scan.h"

#include <QString>

#include <algorithm>

namespace quillmere::ui {

std::string searchText(std::string_view utf8)
{
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        return toLowerUtf8(utf8);
    }
    // The compatibility decomposition also splits ligatures and full-width forms ("ﬁ", "Ｒ").
    const QString decomposed =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    // Decomposed, "é" is "e" followed by a combining accent, which is dropped here.
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            bare.append(c);
        }
    }
    const QByteArray out = bare.toUtf8();
    return toLowerUtf8(std::string_view(out.constData(), static_cast<std::size_t>(out.size())));
}

} // namespace quillmere::ui
