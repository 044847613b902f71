#pragma once
// The output log's lines as a list model over the controller's log: lines appended at the end
// are inserted, an emptied log resets the model.

#include <QAbstractListModel>

namespace quillmere::ui {

class HomePageState;

class LogLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TypeRole = Qt::UserRole + 1 };

    /// Follows `state`'s log from now on; `state` must outlive the model.
    explicit LogLinesModel(const HomePageState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const HomePageState& m_state;
    int m_rows;
};

} // namespace quillmere::ui
