/*
 * Keeps a log row only if its TypeRole value is error or warning; the type is read through the
 * source model.
 */
#include "view/problem_lines_filter.h"

#include "view/log_lines_model.h"

#include "quillmere/records.h"

namespace quillmere::ui {

bool ProblemLinesFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const int type = sourceModel()->index(sourceRow, 0, sourceParent).data(LogLinesModel::TypeRole).toInt();
    return type == static_cast<int>(LogType::error) || type == static_cast<int>(LogType::warning);
}

} // namespace quillmere::ui
