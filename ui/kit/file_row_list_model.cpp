/*
 * Keeps the rows in a vector and reports each change to the views: a full reset for a new list, a
 * one-row notice for a changed tick.
 */
#include "kit/file_row_list_model.h"

namespace quillmere::ui {

void FileRowListModel::setRows(std::vector<FileRowData> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void FileRowListModel::setSelected(int row, bool selected)
{
    // The range test comes first, so a bad row never reaches the vector; an unchanged value sends
    // no signal.
    if (row < 0 || row >= rowCount() || m_rows[static_cast<std::size_t>(row)].selected == selected) {
        return;
    }
    m_rows[static_cast<std::size_t>(row)].selected = selected;
    notifyRowsChanged(row, row);
}

void FileRowListModel::toggle(int row)
{
    if (row >= 0 && row < rowCount()) {
        setSelected(row, !m_rows[static_cast<std::size_t>(row)].selected);
    }
}

int FileRowListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

FileRowData FileRowListModel::fileRow(int row) const
{
    return m_rows.at(static_cast<std::size_t>(row));
}

} // namespace quillmere::ui
