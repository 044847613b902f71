#pragma once
// The output log's lines narrowed to its errors and warnings, for "Show errors".

#include <QSortFilterProxyModel>

namespace quillmere::ui {

class ProblemLinesFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

} // namespace quillmere::ui
