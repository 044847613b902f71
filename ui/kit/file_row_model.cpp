/*
 * Translates the rows a subclass supplies through fileRow into Qt item roles, so the views need no
 * knowledge of how the subclass stores them. Changes are announced through notifyRowsChanged.
 */
#include "kit/file_row_model.h"

#include "kit/format_bytes.h"

namespace quillmere::ui {

QVariant FileRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    // Runs once for each role asked for: painting one row reads four roles, so fileRow is called
    // four times and should be cheap.
    const FileRowData row = fileRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case RelativeDirRole:
        return row.relativeDir;
    case SizeRole:
        return row.size;
    case SelectedRole:
        return row.selected;
    case Qt::CheckStateRole:
        return row.selected ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        // The file a.txt in the folder docs gives docs/a.txt.
        return row.relativeDir.isEmpty() ? row.name : row.relativeDir + QLatin1Char('/') + row.name;
    case Qt::AccessibleTextRole:
        //: A file named for a screen reader: its name, then the folder it is in.
        return row.relativeDir.isEmpty() ? row.name : tr("%1, in %2").arg(row.name, row.relativeDir);
    case Qt::AccessibleDescriptionRole:
        return formatBytes(row.size);
    default:
        return {};
    }
}

Qt::ItemFlags FileRowModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Not selectable: a tick is part of the row's data, not of the view's selection.
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> FileRowModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(RelativeDirRole, "relativeDir");
    names.insert(SizeRole, "size");
    names.insert(SelectedRole, "selected");
    return names;
}

void FileRowModel::notifyRowsChanged(int first, int last)
{
    if (first > last || rowCount() == 0) {
        return;
    }
    // Both ends must be existing rows. No role list is passed, which tells the views that any role
    // may have changed.
    Q_EMIT dataChanged(index(first), index(last));
}

} // namespace quillmere::ui
