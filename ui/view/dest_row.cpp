/*
 * Shows one of two alternatives in a row of fixed height, depending on whether the state holds a
 * destination path. Button clicks go straight to the state object and change nothing here. No
 * signal is connected to render(), so it has to be called again after the state changes.
 */
#include "view/dest_row.h"

#include "controller/home_page_state.h"
#include "kit/text_icon_button.h"
#include "theme/fonts.h"
#include "theme/icons.h"
#include "theme/palette.h"
#include "view/folder_chip.h"
#include "view/rounded_box.h"
#include "view/view_text.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillmere::ui {

// Members are initialised in the order the class declares them: m_inPlaceRow must stay declared
// before m_inPlace and m_setDifferent, which take it as their parent.
DestRow::DestRow(HomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_chip(new FolderChip(this))
    , m_inPlaceRow(new QWidget(this))
    , m_inPlace(new RoundedBox(6.0, Palette::surface, Palette::border, m_inPlaceRow))
    , m_setDifferent(new TextIconButton(
          //: Chooses a destination folder other than the source.
          tr("Set different"), Icons::swap, m_inPlaceRow))
{
    setObjectName(QStringLiteral("destRow"));
    m_inPlace->setObjectName(QStringLiteral("inPlaceBox"));
    m_setDifferent->setObjectName(QStringLiteral("setDifferent"));
    connect(m_setDifferent, &QAbstractButton::clicked, &m_state, &HomePageState::pickDest);
    connect(m_chip->clearButton(), &QAbstractButton::clicked, &m_state, &HomePageState::clearDest);
    auto* boxRow = new QHBoxLayout(m_inPlace);
    boxRow->setContentsMargins(10, 0, 12, 0);
    boxRow->setSpacing(0);
    boxRow->addWidget(viewtext::icon(Icons::folderOpen, 15.0, Palette::textMuted, m_inPlace));
    boxRow->addSpacing(8);
    auto* text = viewtext::label(inPlaceText(), Fonts::inter(11.5, 400), Palette::textSecondary, m_inPlace);
    text->setObjectName(QStringLiteral("inPlaceText"));
    boxRow->addWidget(text);
    m_inPlace->setFixedHeight(rowHeight - 4);
    // Maximum keeps the box at the width of its words; the stretch at the end of the row takes the
    // spare room.
    m_inPlace->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    auto* inPlaceRow = new QHBoxLayout(m_inPlaceRow);
    inPlaceRow->setContentsMargins(0, 0, 0, 0);
    inPlaceRow->setSpacing(0);
    inPlaceRow->addWidget(m_inPlace);
    inPlaceRow->addSpacing(6);
    inPlaceRow->addWidget(m_setDifferent);
    inPlaceRow->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_chip);
    layout->addWidget(m_inPlaceRow);
    setFixedHeight(rowHeight);
    render();
}

void DestRow::render()
{
    const bool running = m_state.running();
    const auto& dest = m_state.destPath();
    m_chip->setVisible(dest.has_value());
    m_inPlaceRow->setVisible(!dest.has_value());
    // The button sits inside m_inPlaceRow but needs its own test, since during a run the box stays
    // and only the button goes.
    m_setDifferent->setVisible(!dest.has_value() && !running);
    if (dest) {
        // The second argument is false during a run; the path is read only when there is one.
        m_chip->setFolder(*dest, !running);
    }
    m_chip->clearButton()->setAccessibleName(tr("Clear destination"));
}

QString DestRow::inPlaceText()
{
    return tr("Same as source folder (flatten in-place)");
}

} // namespace quillmere::ui
