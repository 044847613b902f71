/*
 * Turns counts, times, paths and run records into the short texts that other wording is built
 * from. Numbers and dates follow the default QLocale, and words go through tr(). runTitle combines
 * the time, folder and counts texts, so a change to one of those also shows in the title.
 */
#include "controller/run_text.h"

#include "controller/path_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace quillmere::ui {

namespace {

/// The context of these words for translators.
struct RunText {
    Q_DECLARE_TR_FUNCTIONS(RunText)
};

} // namespace

int pluralCount(std::int64_t count)
{
    // Caps the count at the largest int, as a plain cast of a larger value would change it,
    // possibly to a negative number. There is no lower bound.
    return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

QString folderTitle()
{
    return RunText::tr("Folder not opened");
}

QString protectedFolderTitle()
{
    return RunText::tr("Protected folder");
}

QString shortFolderText(const std::filesystem::path& path)
{
    // Both paths get native separators before they are compared; otherwise Windows could mix "/"
    // and "\" and the home folder would not match.
    const QString text = QDir::toNativeSeparators(toPathText(path));
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    if (text == home) {
        return QStringLiteral("~");
    }
    // The character after the home path must be a separator: with home "/home/user",
    // "/home/user/Photos" becomes "~/Photos", while "/home/user2" stays whole.
    if (text.startsWith(home) && text.mid(home.size(), 1) == QDir::separator()) {
        return QLatin1Char('~') + text.mid(home.size());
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
    return RunText::tr("%Ln file(s)", nullptr, pluralCount(count));
}

QString paceText(double perSecond, std::optional<std::int64_t> secondsLeft, bool undo)
{
    // Adding a half before the cast rounds to the nearest whole number: 41.6 becomes 42, where the
    // cast alone would give 41.
    const QString pace = countText(static_cast<std::int64_t>(perSecond + 0.5));
    const QString text = undo ? RunText::tr("%1 files/s restored").arg(pace) : RunText::tr("%1 files/s").arg(pace);
    if (!secondsLeft) {
        return text;
    }
    const std::int64_t s = *secondsLeft;
    QString left;
    // Under a minute the text shows seconds, with 0 raised to 1 so that it never says "0 s".
    if (s < 60) {
        left = RunText::tr("%1 s").arg(std::max<std::int64_t>(s, 1));
    } else if (s < 3600) {
        // Adding 30 seconds rounds to the nearest minute: 150 s gives 180 / 60 = 3 min, and 80 s
        // gives 110 / 60 = 1 min.
        left = RunText::tr("%1 min").arg((s + 30) / 60);
    } else {
        left = RunText::tr("%1 h %2 min").arg(s / 3600).arg((s % 3600 + 30) / 60);
    }
    return RunText::tr("%1 · about %2 left").arg(text, left);
}

QString runStateText(const RunSummary& run)
{
    switch (run.state) {
    case RunSummary::State::finished:
        return RunText::tr("Finished");
    case RunSummary::State::interrupted:
        return RunText::tr("Interrupted");
    case RunSummary::State::partlyUndone:
        return RunText::tr("Partly undone");
    case RunSummary::State::running:
        return RunText::tr("Running");
    }
    return {};
}

QString runCountsText(const RunSummary& run)
{
    const bool moved = run.mode == FlattenMode::move;
    switch (run.state) {
    case RunSummary::State::running:
        return RunText::tr("going now");
    case RunSummary::State::interrupted:
        // With a known total, the plural form follows the total and %1 takes the files placed, as
        // in "stopped after 25 of 100 files copied". Without one, the placed count drives the
        // plural itself.
        if (run.total > 0) {
            return (moved ? RunText::tr("stopped after %1 of %Ln file(s) moved", nullptr, pluralCount(run.total))
                          : RunText::tr("stopped after %1 of %Ln file(s) copied", nullptr, pluralCount(run.total)))
                .arg(countText(run.placed));
        }
        return moved ? RunText::tr("stopped after %Ln file(s) moved", nullptr, pluralCount(run.placed))
                     : RunText::tr("stopped after %Ln file(s) copied", nullptr, pluralCount(run.placed));
    case RunSummary::State::partlyUndone:
        return RunText::tr("%1 of %Ln file(s) left to undo", nullptr, pluralCount(run.placed))
            .arg(countText(run.leftToUndo));
    // A finished run leaves the switch for the plain sentence below it.
    case RunSummary::State::finished:
        break;
    }
    return moved ? RunText::tr("%Ln file(s) moved", nullptr, pluralCount(run.placed))
                 : RunText::tr("%Ln file(s) copied", nullptr, pluralCount(run.placed));
}

QString runTitle(const RunSummary& run)
{
    return RunText::tr("the run of %1 on %2 (%3)")
        .arg(runTimeText(run.startedAt), shortFolderText(run.destination), runCountsText(run));
}

} // namespace quillmere::ui
