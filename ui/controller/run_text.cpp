#include "controller/run_text.h"

#include "controller/path_text.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <algorithm>

namespace quillmere::ui {

QString shortFolderText(const std::filesystem::path& path)
{
    const QString text = QDir::toNativeSeparators(toPathText(path));
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    if (text == home) {
        return QStringLiteral("~");
    }
    if (text.startsWith(home) && text.mid(home.size(), 1) == QDir::separator()) {
        return QStringLiteral("~") + text.mid(home.size());
    }
    return text;
}

QString runTimeText(std::int64_t startedAt)
{
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(startedAt), QLocale::ShortFormat);
}

QString countText(std::int64_t count)
{
    return QLocale().toString(static_cast<qlonglong>(count));
}

QString filesText(std::int64_t count)
{
    return countText(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

QString paceText(double perSecond, std::optional<std::int64_t> secondsLeft, bool undo)
{
    QString text = countText(static_cast<std::int64_t>(perSecond + 0.5)) +
                   (undo ? QStringLiteral(" files/s restored") : QStringLiteral(" files/s"));
    if (!secondsLeft) {
        return text;
    }
    const std::int64_t s = *secondsLeft;
    QString left;
    if (s < 60) {
        left = QStringLiteral("%1 s").arg(std::max<std::int64_t>(s, 1));
    } else if (s < 3600) {
        left = QStringLiteral("%1 min").arg((s + 30) / 60);
    } else {
        left = QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600 + 30) / 60);
    }
    return text + QStringLiteral(" \u00B7 about ") + left + QStringLiteral(" left");
}

QString runStateText(const RunSummary& run)
{
    switch (run.state) {
    case RunSummary::State::finished:
        return QStringLiteral("Finished");
    case RunSummary::State::interrupted:
        return QStringLiteral("Interrupted");
    case RunSummary::State::partlyUndone:
        return QStringLiteral("Partly undone");
    case RunSummary::State::running:
        return QStringLiteral("Running");
    }
    return {};
}

QString runCountsText(const RunSummary& run)
{
    const QString verb = run.mode == FlattenMode::move ? QStringLiteral("moved") : QStringLiteral("copied");
    switch (run.state) {
    case RunSummary::State::running:
        return QStringLiteral("going now");
    case RunSummary::State::interrupted:
        if (run.total > 0) {
            return QStringLiteral("stopped after %1 of %2 %3").arg(countText(run.placed), filesText(run.total), verb);
        }
        return QStringLiteral("stopped after %1 %2").arg(filesText(run.placed), verb);
    case RunSummary::State::partlyUndone:
        return QStringLiteral("%1 of %2 left to undo").arg(countText(run.leftToUndo), filesText(run.placed));
    case RunSummary::State::finished:
        break;
    }
    return QStringLiteral("%1 %2").arg(filesText(run.placed), verb);
}

QString runTitle(const RunSummary& run)
{
    return QStringLiteral("the run of %1 on %2 (%3)")
        .arg(runTimeText(run.startedAt), shortFolderText(run.destination), runCountsText(run));
}

} // namespace quillmere::ui
