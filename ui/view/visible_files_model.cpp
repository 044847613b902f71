/*
 * Adapts the state's visible files to a row model, keeping only the row count and fetching each
 * row on request. Two signals drive it: one resets the model, the other repaints rows in place.
 */
#include "view/visible_files_model.h"

#include "controller/home_page_state.h"

namespace quillmere::ui {

VisibleFilesModel::VisibleFilesModel(const HomePageState& state, QObject* parent)
    : FileRowModel(parent)
    , m_state(state)
    , m_rows(static_cast<int>(state.visibleFiles().size()))
{
    connect(&state, &HomePageState::visibleFilesChanged, this, &VisibleFilesModel::reset);
    connect(&state, &HomePageState::changed, this, &VisibleFilesModel::repaintRows);
}

void VisibleFilesModel::reset()
{
    beginResetModel();
    // The count changes only between begin and end, as views expect of a reset.
    m_rows = static_cast<int>(m_state.visibleFiles().size());
    endResetModel();
    ++m_resets;
}

void VisibleFilesModel::repaintRows()
{
    if (m_rows > 0 && !m_state.running()) {
        notifyRowsChanged(0, m_rows - 1);
    }
}

int VisibleFilesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

FileRowData VisibleFilesModel::fileRow(int row) const
{
    // Checked against the live list, not m_rows, which may lag until reset() runs.
    if (row < 0 || row >= static_cast<int>(m_state.visibleFiles().size())) {
        return {};
    }
    const FileItem item = m_state.visibleFile(row);
    return {item.name, item.relativeDir, item.size, item.selected};
}

} // namespace quillmere::ui
