#pragma once
// The file list's rows: the controller's visible files, read row by row only when a row is
// painted. The model resets only when the visible set is recomputed, never for a tick; on each
// change of the state the rows repaint in place, since a tick may have changed (not during a
// run, when none can).

#include "kit/file_row_model.h"

namespace quillmere::ui {

class HomePageState;

class VisibleFilesModel : public FileRowModel {
    Q_OBJECT
public:
    /// Follows `state` from now on; `state` must outlive the model.
    explicit VisibleFilesModel(const HomePageState& state, QObject* parent = nullptr);

    /// Number of resets so far.
    int resetCount() const { return m_resets; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    FileRowData fileRow(int row) const override;

private:
    void reset();
    void repaintRows();

    const HomePageState& m_state;
    int m_rows;
    int m_resets = 0;
};

} // namespace quillmere::ui
