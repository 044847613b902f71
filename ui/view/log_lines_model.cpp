#include "view/log_lines_model.h"

#include "controller/home_page_state.h"

namespace quillmere::ui {

LogLinesModel::LogLinesModel(const HomePageState& state, QObject* parent)
    : QAbstractListModel(parent),
      m_state(state),
      m_revision(state.logsRevision()),
      m_rows(static_cast<int>(state.logs().size()))
{
}

void LogLinesModel::sync()
{
    if (m_state.logsRevision() == m_revision) {
        return;
    }
    m_revision = m_state.logsRevision();
    const int now = static_cast<int>(m_state.logs().size());
    if (now > m_rows && m_rows > 0) {
        beginInsertRows({}, m_rows, now - 1);
        m_rows = now;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_rows = now;
    endResetModel();
}

int LogLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant LogLinesModel::data(const QModelIndex& index, int role) const
{
    const auto row = static_cast<std::size_t>(index.row());
    if (!index.isValid() || row >= m_state.logs().size()) {
        return {};
    }
    const LogEntry& entry = m_state.logs()[row];
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(entry.message());
    }
    if (role == TypeRole) {
        return static_cast<int>(entry.type());
    }
    return {};
}

Qt::ItemFlags LogLinesModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace quillmere::ui
