/*
 * Lays out one row for a chosen folder and fills it from a path. setFolder() is where new content
 * comes in: it derives the short name through displayName(), hands the whole path to the eliding
 * label and shows or hides the clear button. A click on that button is not wired here; the owner
 * reaches it through clearButton().
 */
#include "view/folder_chip.h"

#include "kit/text_icon_button.h"
#include "theme/fonts.h"
#include "theme/icons.h"
#include "theme/palette.h"
#include "view/elided_text.h"
#include "view/view_text.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillmere::ui {

FolderChip::FolderChip(QWidget* parent)
    : QWidget(parent)
    , m_name(viewtext::label(QString(), Fonts::inter(12.5, 500), Palette::textPrimary, this))
    , m_path(new ElidedText(Fonts::inter(11.0, 400), Palette::textMuted, this))
    , m_clear(new TextIconButton(tr("Clear", "verb: forget the chosen folder"), Icons::close, this))
{
    m_name->setObjectName(QStringLiteral("folderName"));
    m_path->setObjectName(QStringLiteral("folderPath"));
    m_clear->setObjectName(QStringLiteral("clearFolder"));
    // Maximum keeps the name from growing past its size hint, so the spare width goes to the path,
    // which has the stretch.
    m_name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(sideMargin, 0, sideMargin - TextIconButton::focusMargin, 0);
    layout->setSpacing(0);
    layout->addWidget(viewtext::icon(Icons::folder, 18.0, Palette::accent, this));
    layout->addSpacing(10);
    layout->addWidget(m_name);
    layout->addSpacing(10);
    layout->addWidget(m_path, 1);
    layout->addSpacing(8);
    layout->addWidget(m_clear);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// "C:\work\photos\" becomes "C:/work/photos/", splits into "C:", "work" and "photos", and gives
// "photos". "/" leaves no pieces and comes back unchanged.
QString FolderChip::displayName(const QString& path)
{
    QString slashes = path;
    slashes.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList pieces = slashes.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? path : pieces.last();
}

void FolderChip::setFolder(const QString& path, bool clearable)
{
    const QString name = displayName(path);
    if (m_name->text() != name) {
        m_name->setText(name);
    }
    m_path->setText(path);
    m_clear->setVisible(clearable);
}

QString FolderChip::nameText() const
{
    return m_name->text();
}

QString FolderChip::pathText() const
{
    return m_path->text();
}

} // namespace quillmere::ui
