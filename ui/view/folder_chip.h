#pragma once
// One line showing a chosen folder: a folder icon in accent, the folder's display name, the
// whole path as given (cut with "…" at its end), and a "Clear" button when a clear action is set.
// No frame and no click action of its own.

#include <QWidget>

class QLabel;

namespace quillmere::ui {

class ElidedText;
class TextIconButton;

class FolderChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideMargin = 12;

    explicit FolderChip(QWidget* parent = nullptr);

    /// The last non-empty piece of the path, with either separator; the path itself when none.
    static QString displayName(const QString& path);

    /// Shows `path`, with the "Clear" button only where the folder may be cleared now.
    void setFolder(const QString& path, bool clearable);

    QString nameText() const;
    QString pathText() const;
    ElidedText* pathLabel() const { return m_path; }
    TextIconButton* clearButton() const { return m_clear; }

private:
    QLabel* m_name;
    ElidedText* m_path;
    TextIconButton* m_clear;
};

} // namespace quillmere::ui
