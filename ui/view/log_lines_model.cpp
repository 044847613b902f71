/*
 * Presents the controller's log to item views as a flat list. It stores no lines, only a row count
 * that follows the controller's signals, while data() reads text, type and paths straight from the
 * log. The state must therefore outlive the model.
 */
#include "view/log_lines_model.h"

#include "controller/home_page_state.h"
#include "controller/path_text.h"

namespace quillmere::ui {

LogLinesModel::LogLinesModel(const HomePageState& state, QObject* parent)
    : QAbstractListModel(parent)
    , m_state(state)
    , m_rows(static_cast<int>(state.logs().size()))
{
    connect(&state, &HomePageState::logCleared, this, [this] {
        beginResetModel();
        m_rows = 0;
        endResetModel();
    });
    // Appending 3 lines at 10 announces rows 10 to 12 and leaves 13 rows. The count changes
    // between the begin and end calls, as views require; that is why m_rows is kept apart from the
    // log's own size.
    connect(&state, &HomePageState::logLinesAppended, this, [this](int first, int count) {
        beginInsertRows({}, first, first + count - 1);
        m_rows = first + count;
        endInsertRows();
    });
}

int LogLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant LogLinesModel::data(const QModelIndex& index, int role) const
{
    const auto row = static_cast<std::size_t>(index.row());
    // An invalid index has row -1, which turns into a huge unsigned number, and is refused here.
    // The bound is the log's present size, so a row the log no longer holds gives an empty value.
    if (!index.isValid() || row >= m_state.logs().size()) {
        return {};
    }
    const LogLine entry = m_state.logs()[row];
    if (role == Qt::DisplayRole) {
        return QString::fromUtf8(entry.message());
    }
    if (role == TypeRole) {
        return static_cast<int>(entry.type());
    }
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
        // A file's line names only the file: the whole way it went is shown on demand.
        if (const auto paths = m_state.logs().pathsOf(row)) {
            // An entry with no target has only one path to show.
            if (paths->target.empty()) {
                return tr("Path: %1").arg(toPathText(paths->source));
            }
            return tr("From: %1\nTo: %2").arg(toPathText(paths->source), toPathText(paths->target));
        }
    }
    return {};
}

Qt::ItemFlags LogLinesModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace quillmere::ui
