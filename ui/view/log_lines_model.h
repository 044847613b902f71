#pragma once
// The output log's lines as a list model over the controller's log: lines appended at the end
// are inserted, an emptied or replaced log resets the model.

#include <QAbstractListModel>

#include <cstdint>

namespace quillmere::ui {

class HomePageState;

class LogLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TypeRole = Qt::UserRole + 1 };

    explicit LogLinesModel(const HomePageState& state, QObject* parent = nullptr);

    void sync();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const HomePageState& m_state;
    std::uint64_t m_revision;
    int m_rows;
};

} // namespace quillmere::ui
