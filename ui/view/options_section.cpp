#include "view/options_section.h"

#include "controller/home_page_state.h"
#include "kit/checkbox_mode_tile.h"
#include "kit/checkbox_option_tile.h"
#include "kit/kit_button.h"
#include "view/section_label.h"

#include "quillmere/conflict_policy.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QVBoxLayout>

#include <string>
#include <string_view>

namespace quillmere::ui {

namespace {

// The words of the engine's conflict table, for translators: the table keeps the English, and
// the tiles translate it in the context "ConflictStrategy".
[[maybe_unused]] constexpr const char* conflictWords[] = {
    QT_TRANSLATE_NOOP("ConflictStrategy", "Auto-Rename duplicates"),
    QT_TRANSLATE_NOOP("ConflictStrategy", "Skip duplicates"),
    QT_TRANSLATE_NOOP("ConflictStrategy", "Overwrite existing"),
    QT_TRANSLATE_NOOP("ConflictStrategy", "The file takes the first free name: name (1).ext, name (2).ext, and so on."),
    QT_TRANSLATE_NOOP("ConflictStrategy", "The file stays where it is and is counted as skipped."),
    QT_TRANSLATE_NOOP("ConflictStrategy", "The file replaces the one at its target, which goes to the trash."),
};

/// A text of the conflict table in the window's language.
QString conflictText(std::string_view english)
{
    return QCoreApplication::translate("ConflictStrategy", std::string(english).c_str());
}

/// The rows of tiles, on one grid of equally wide columns, so their edges line up.
QGridLayout* tileGrid(const std::vector<std::vector<QWidget*>>& rows)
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
    , m_move(new CheckboxModeTile(QString(), true, this))
    , m_copy(new CheckboxModeTile(QString(), false, this))
    , m_modes(new QButtonGroup(this))
    , m_strategies(new QButtonGroup(this))
    , m_category(new CheckboxOptionTile(tr("Organize by category folders (Images, Videos, Docs…)"), false, this))
    , m_dryRun(new CheckboxOptionTile(tr("Dry Run Preview (simulate without touching files)"), false, this))
    , m_deleteSource(new CheckboxOptionTile(QString(), false, this))
    , m_skipIdentical(new CheckboxOptionTile(tr("Skip identical files"), false, this))
    , m_keepFolderNames(new CheckboxOptionTile(tr("Keep folder names"), false, this))
{
    // A click on an option asks the controller to turn it over; its answer checks the tile (render).
    connect(m_category, &QAbstractButton::clicked, &state,
            [&state] { state.setOrganizeByCategory(!state.organizeByCategory()); });
    connect(m_dryRun, &QAbstractButton::clicked, &state, [&state] { state.setDryRun(!state.dryRun()); });
    connect(m_deleteSource, &QAbstractButton::clicked, &state,
            [&state] { state.setDeleteSourceAfter(!state.deleteSourceAfter()); });
    connect(m_skipIdentical, &QAbstractButton::clicked, &state,
            [&state] { state.setSkipIdentical(!state.skipIdentical()); });
    connect(m_keepFolderNames, &QAbstractButton::clicked, &state,
            [&state] { state.setKeepFolderNames(!state.keepFolderNames()); });
    m_move->setObjectName(QStringLiteral("modeMove"));
    m_copy->setObjectName(QStringLiteral("modeCopy"));
    // Each row is one exclusive group: a click asks the controller for its choice, and the
    // controller's choice checks the tile (render), which unchecks the others.
    m_modes->addButton(m_move, static_cast<int>(FlattenMode::move));
    m_modes->addButton(m_copy, static_cast<int>(FlattenMode::copy));
    connect(m_modes, &QButtonGroup::idClicked, this,
            [&state](int mode) { state.setMode(static_cast<FlattenMode>(mode)); });
    // One tile per strategy of the conflict table, named after it ("conflictSkip"), with what it
    // does in its tooltip.
    std::vector<QWidget*> conflictRow;
    connect(m_strategies, &QButtonGroup::idClicked, this,
            [&state](int strategy) { state.setConflictStrategy(static_cast<ConflictStrategy>(strategy)); });
    for (const ConflictStrategyInfo& info : conflictStrategies()) {
        const ConflictStrategy strategy = info.strategy;
        auto* tile = new CheckboxModeTile(conflictText(info.label), false, this);
        m_strategies->addButton(tile, static_cast<int>(strategy));
        QString name = QString::fromStdString(toString(strategy)).section(QLatin1Char('.'), 1);
        name[0] = name[0].toUpper();
        tile->setObjectName(QStringLiteral("conflict") + name);
        tile->setToolTip(tile->text() + QLatin1Char('\n') + conflictText(info.explanation));
        conflictRow.push_back(tile);
    }
    // Each radio choice tells its group, as a screen reader reads a choice with its group.
    for (QWidget* tile : {static_cast<QWidget*>(m_move), static_cast<QWidget*>(m_copy)}) {
        tile->setAccessibleDescription(tr("Mode", "the group of the move and copy choices, for screen readers"));
    }
    for (QWidget* tile : conflictRow) {
        //: The group of the conflict choices, for screen readers.
        tile->setAccessibleDescription(tr("When names clash"));
    }
    m_category->setObjectName(QStringLiteral("optionCategory"));
    m_dryRun->setObjectName(QStringLiteral("optionDryRun"));
    m_deleteSource->setObjectName(QStringLiteral("optionDeleteSource"));
    m_skipIdentical->setObjectName(QStringLiteral("optionSkipIdentical"));
    m_keepFolderNames->setObjectName(QStringLiteral("optionKeepFolderNames"));
    m_skipIdentical->setToolTip(tr("A file whose name is taken by a file with the same bytes is kept once, "
                                   "whatever the conflict choice: a move sends the duplicate to the trash "
                                   "(Undo brings it back), a copy leaves it out."));
    m_keepFolderNames->setToolTip(tr("Each file is named by the folders it was in: "
                                     "2019/12-24/photo.jpg becomes “2019 - 12-24 - photo.jpg”."));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new SectionLabel(tr("Mode & Conflict Resolution"), this);
    label->setContentsMargins(KitButton::focusMargin, 0, 0, 0);
    layout->addWidget(label);
    layout->addSpacing(2);
    layout->addLayout(tileGrid(
        {{m_move, m_copy}, conflictRow, {m_category, m_dryRun, m_deleteSource}, {m_skipIdentical, m_keepFolderNames}}));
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

    relabel(m_move, diffDest ? tr("Move files to destination") : tr("Move files (delete empty folders)"));
    relabel(m_copy, diffDest ? tr("Copy files to destination") : tr("Copy files (keep original tree)"));
    (move ? m_move : m_copy)->setSelected(true);

    conflictTile(m_state.conflictStrategy())->setSelected(true);
    for (QAbstractButton* tile : m_strategies->buttons()) {
        static_cast<CheckboxModeTile*>(tile)->setInteractive(enabled);
    }

    m_category->setValue(m_state.organizeByCategory());
    m_dryRun->setValue(m_state.dryRun());

    m_deleteSource->setVisible(diffDest);
    relabel(m_deleteSource,
            move ? tr("Delete source folder after moving files") : tr("Delete source folder after copying files"));
    m_deleteSource->setValue(m_state.deleteSourceAfter());
    m_skipIdentical->setValue(m_state.skipIdentical());
    m_keepFolderNames->setValue(m_state.keepFolderNames());

    for (KitButton* tile : std::initializer_list<KitButton*>{m_move, m_copy, m_category, m_dryRun, m_deleteSource,
                                                             m_skipIdentical, m_keepFolderNames}) {
        tile->setInteractive(enabled);
    }
}

CheckboxModeTile* OptionsSection::conflictTile(ConflictStrategy strategy) const
{
    return static_cast<CheckboxModeTile*>(m_strategies->button(static_cast<int>(strategy)));
}

} // namespace quillmere::ui
