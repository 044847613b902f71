/*
 * Converts between QString and std::filesystem::path through the platform's native form, wide
 * characters on Windows and QFile's file-name encoding elsewhere, and tests whether a path leads
 * to a folder or a file.
 */
#include "controller/path_text.h"

#include <QFile>

namespace quillmere::ui {

std::filesystem::path toFsPath(const QString& text)
{
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    const QByteArray bytes = QFile::encodeName(text);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

QString toPathText(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    const std::string& bytes = path.native();
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
#endif
}

bool isExistingFolder(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    // With an error_code, a missing path or a denied lookup gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_directory(toFsPath(text), ec);
}

bool isExistingFile(const std::filesystem::path& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

} // namespace quillmere::ui
