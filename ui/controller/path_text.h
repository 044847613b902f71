#pragma once
// Lossless conversion between the screen's folder texts (QString) and the engine's paths.

#include <QString>

#include <filesystem>

namespace quillmere::ui {

/// The file-system path that a folder text names, converted without loss (QFile::encodeName).
std::filesystem::path toFsPath(const QString& text);

/// The text of a path as the screen shows and passes it on (QFile::decodeName of its bytes).
QString toPathText(const std::filesystem::path& path);

/// True when `text` names an existing folder (links followed); never throws.
bool isExistingFolder(const QString& text);

/// True when a plain file exists at `path` (links followed); never throws.
bool isExistingFile(const std::filesystem::path& path);

} // namespace quillmere::ui
