#pragma once
// A FileRowModel over a plain list of rows, for lists the caller fills in one go.

#include "kit/file_row_model.h"

#include <vector>

namespace quillmere::ui {

class FileRowListModel : public FileRowModel {
    Q_OBJECT
public:
    using FileRowModel::FileRowModel;

    void setRows(std::vector<FileRowData> rows);
    void setSelected(int row, bool selected);
    /// Flips `selected` of one row.
    void toggle(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    FileRowData fileRow(int row) const override;

private:
    std::vector<FileRowData> m_rows;
};

} // namespace quillmere::ui
