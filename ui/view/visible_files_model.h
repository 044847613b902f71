#pragma once
// The file list's rows: the controller's visible files, read row by row only when a row is
// painted. The model resets only when the visible set is recomputed; a tick repaints in place.

#include "kit/file_row_model.h"

#include <cstdint>

namespace quillmere::ui {

class HomePageState;

class VisibleFilesModel : public FileRowModel {
    Q_OBJECT
public:
    explicit VisibleFilesModel(const HomePageState& state, QObject* parent = nullptr);

    /// Follows the controller: a reset when the visible files were recomputed, a repaint of the
    /// rows otherwise (ticks).
    void sync();
    /// Number of resets so far.
    int resetCount() const { return m_resets; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    FileRowData fileRow(int row) const override;

private:
    const HomePageState& m_state;
    std::uint64_t m_revision;
    int m_rows;
    int m_resets = 0;
};

} // namespace quillmere::ui
