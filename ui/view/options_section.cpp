#include "view/options_section.h"

#include "controller/home_page_state.h"
#include "kit/checkbox_mode_tile.h"
#include "kit/checkbox_option_tile.h"
#include "kit/kit_button.h"
#include "view/section_label.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace quillmere::ui {

namespace {

/// The rows of tiles, on one grid of equally wide columns, so their edges line up.
QGridLayout* tileGrid(std::initializer_list<std::initializer_list<QWidget*>> rows)
{
    constexpr int columns = 3;
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    int row = 0;
    for (const auto& tiles : rows) {
        int column = 0;
        for (QWidget* tile : tiles) {
            grid->addWidget(tile, row, column++);
        }
        ++row;
    }
    for (int c = 0; c < columns; ++c) {
        grid->setColumnStretch(c, 1);
    }
    return grid;
}

/// Sets a tile's label only when it changes, so a redraw does not lay the row out again. The
/// tooltip carries the whole label, for a column too narrow to show it.
template <typename Tile>
void relabel(Tile* tile, const QString& label)
{
    if (tile->text() != label) {
        tile->setLabel(label);
        tile->setToolTip(label);
    }
}

} // namespace

OptionsSection::OptionsSection(HomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_move(new CheckboxModeTile(
          QString(), true, true, [&state] { state.setMode(FlattenMode::move); }, this))
    , m_copy(new CheckboxModeTile(
          QString(), false, true, [&state] { state.setMode(FlattenMode::copy); }, this))
    , m_autoRename(new CheckboxModeTile(
          QStringLiteral("Auto-Rename duplicates"), true, true,
          [&state] { state.setConflictStrategy(ConflictStrategy::autoRename); }, this))
    , m_skip(new CheckboxModeTile(
          QStringLiteral("Skip duplicates"), false, true,
          [&state] { state.setConflictStrategy(ConflictStrategy::skip); }, this))
    , m_overwrite(new CheckboxModeTile(
          QStringLiteral("Overwrite existing"), false, true,
          [&state] { state.setConflictStrategy(ConflictStrategy::overwrite); }, this))
    , m_category(new CheckboxOptionTile(
          QStringLiteral("Organize by category folders (Images, Videos, Docs…)"), false, true,
          [&state] { state.setOrganizeByCategory(!state.organizeByCategory()); }, this))
    , m_dryRun(new CheckboxOptionTile(
          QStringLiteral("Dry Run Preview (simulate without touching files)"), false, true,
          [&state] { state.setDryRun(!state.dryRun()); }, this))
    , m_deleteSource(new CheckboxOptionTile(
          QString(), false, true, [&state] { state.setDeleteSourceAfter(!state.deleteSourceAfter()); }, this))
{
    m_move->setObjectName(QStringLiteral("modeMove"));
    m_copy->setObjectName(QStringLiteral("modeCopy"));
    m_autoRename->setObjectName(QStringLiteral("conflictAutoRename"));
    m_skip->setObjectName(QStringLiteral("conflictSkip"));
    m_overwrite->setObjectName(QStringLiteral("conflictOverwrite"));
    // Each radio choice tells its group, as a screen reader reads a choice with its group.
    for (QWidget* tile : {static_cast<QWidget*>(m_move), static_cast<QWidget*>(m_copy)}) {
        tile->setAccessibleDescription(QStringLiteral("Mode"));
    }
    for (QWidget* tile :
         {static_cast<QWidget*>(m_autoRename), static_cast<QWidget*>(m_skip), static_cast<QWidget*>(m_overwrite)}) {
        tile->setAccessibleDescription(QStringLiteral("When names clash"));
    }
    m_category->setObjectName(QStringLiteral("optionCategory"));
    m_dryRun->setObjectName(QStringLiteral("optionDryRun"));
    m_deleteSource->setObjectName(QStringLiteral("optionDeleteSource"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new SectionLabel(QStringLiteral("Mode & Conflict Resolution"), this);
    label->setContentsMargins(KitButton::focusMargin, 0, 0, 0);
    layout->addWidget(label);
    layout->addSpacing(2);
    layout->addLayout(
        tileGrid({{m_move, m_copy}, {m_autoRename, m_skip, m_overwrite}, {m_category, m_dryRun, m_deleteSource}}));
    for (auto* tile : {m_autoRename, m_skip, m_overwrite}) {
        tile->setToolTip(tile->text());
    }
    for (auto* tile : {m_category, m_dryRun}) {
        tile->setToolTip(tile->text());
    }
    render();
}

void OptionsSection::render()
{
    const bool enabled = !m_state.running();
    const bool diffDest = m_state.diffDest();
    const bool move = m_state.mode() == FlattenMode::move;

    relabel(m_move, diffDest ? QStringLiteral("Move files to destination")
                             : QStringLiteral("Move files (delete empty folders)"));
    relabel(m_copy,
            diffDest ? QStringLiteral("Copy files to destination") : QStringLiteral("Copy files (keep original tree)"));
    m_move->setSelected(move);
    m_copy->setSelected(!move);

    const ConflictStrategy strategy = m_state.conflictStrategy();
    m_autoRename->setSelected(strategy == ConflictStrategy::autoRename);
    m_skip->setSelected(strategy == ConflictStrategy::skip);
    m_overwrite->setSelected(strategy == ConflictStrategy::overwrite);

    m_category->setValue(m_state.organizeByCategory());
    m_dryRun->setValue(m_state.dryRun());

    m_deleteSource->setVisible(diffDest);
    relabel(m_deleteSource, move ? QStringLiteral("Delete source folder after moving files")
                                 : QStringLiteral("Delete source folder after copying files"));
    m_deleteSource->setValue(m_state.deleteSourceAfter());

    for (auto* tile : {m_move, m_copy, m_autoRename, m_skip, m_overwrite}) {
        tile->setTileEnabled(enabled);
    }
    for (auto* tile : {m_category, m_dryRun, m_deleteSource}) {
        tile->setTileEnabled(enabled);
    }
}

} // namespace quillmere::ui
