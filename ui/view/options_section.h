#pragma once
// The choices for the next run under "Mode & Conflict Resolution": the mode row (move or copy),
// the conflict row (auto-rename, skip, overwrite), the extra options (category folders, dry
// run and, only while the destination differs from the source, the delete-source option), and
// the naming options (identical files kept once, folder names kept).
// No choice can change while a run is under way.

#include "quillmere/records.h"

#include <QWidget>

#include <vector>

class QButtonGroup;

namespace quillmere::ui {

class CheckboxModeTile;
class CheckboxOptionTile;
class HomePageState;

class OptionsSection : public QWidget {
    Q_OBJECT
public:
    explicit OptionsSection(HomePageState& state, QWidget* parent = nullptr);

    void render();

    CheckboxModeTile* moveTile() const { return m_move; }
    CheckboxModeTile* copyTile() const { return m_copy; }
    /// The tile that chooses `strategy`.
    CheckboxModeTile* conflictTile(ConflictStrategy strategy) const;
    CheckboxModeTile* autoRenameTile() const { return conflictTile(ConflictStrategy::autoRename); }
    CheckboxModeTile* skipTile() const { return conflictTile(ConflictStrategy::skip); }
    CheckboxModeTile* overwriteTile() const { return conflictTile(ConflictStrategy::overwrite); }
    CheckboxOptionTile* categoryTile() const { return m_category; }
    CheckboxOptionTile* dryRunTile() const { return m_dryRun; }
    CheckboxOptionTile* deleteSourceTile() const { return m_deleteSource; }
    CheckboxOptionTile* skipIdenticalTile() const { return m_skipIdentical; }
    CheckboxOptionTile* keepFolderNamesTile() const { return m_keepFolderNames; }

private:
    HomePageState& m_state;
    CheckboxModeTile* m_move;
    CheckboxModeTile* m_copy;
    QButtonGroup* m_modes;      ///< move and copy, one checked
    QButtonGroup* m_strategies; ///< one tile per conflict strategy, one checked, by its value
    CheckboxOptionTile* m_category;
    CheckboxOptionTile* m_dryRun;
    CheckboxOptionTile* m_deleteSource;
    CheckboxOptionTile* m_skipIdentical;
    CheckboxOptionTile* m_keepFolderNames;
};

} // namespace quillmere::ui
