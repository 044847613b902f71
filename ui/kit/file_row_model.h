#pragma once
// The model interface behind the file list. A screen backs it with its own data by overriding
// rowCount() and fileRow(); the delegate and view read rows only through the roles below, so
// they paint just the visible rows of lists of any length.
//
// When a row's data changes (ticked in or out), call notifyRowsChanged() for its range.

#include <QAbstractListModel>
#include <QString>

namespace quillmere::ui {

/// What one file row shows.
struct FileRowData {
    QString name;        ///< the file name
    QString relativeDir; ///< its folder relative to the source; "" at the top of the source
    qint64 size = 0;     ///< bytes
    bool selected = false;
};

class FileRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        RelativeDirRole,
        SizeRole,
        SelectedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    /// The data of row `row` (0 ≤ row < rowCount()).
    virtual FileRowData fileRow(int row) const = 0;

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Tells the views that rows first..last changed.
    void notifyRowsChanged(int first, int last);
};

} // namespace quillmere::ui
