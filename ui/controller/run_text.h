#pragma once
// The words a recorded run is shown with, the same in the history, in questions and in reports.

#include "quillmere/flatten_service.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillmere::ui {

/// `path` as the screen shows it, with the home folder written "~".
QString shortFolderText(const std::filesystem::path& path);

/// The title of a dialog about a folder the file manager could not show.
QString folderTitle();
/// The title of a dialog refusing a folder no run may use.
QString protectedFolderTitle();

/// When a run began (milliseconds since the epoch), as a short local date and time.
QString runTimeText(std::int64_t startedAt);

/// A count as tr() takes it for a plural form (%n): a run's counts fit an int.
int pluralCount(std::int64_t count);

/// A count as the user's locale writes it ("25,954").
QString countText(std::int64_t count);

/// A count of files: "1 file", "25,954 files" (the English catalogue gives the plural forms).
QString filesText(std::int64_t count);

/// A run's pace for the status bar: "4,210 files/s · about 2 min left" ("items" for an undo).
QString paceText(double perSecond, std::optional<std::int64_t> secondsLeft, bool undo);

/// The run's state: "Finished", "Interrupted", "Partly undone" or "Running".
QString runStateText(const RunSummary& run);

/// What the run did in a few words: "123 files moved", "stopped after 25 of 100 files copied",
/// "3 of 123 files left to undo".
QString runCountsText(const RunSummary& run);

/// The run named for a question: "the run of 12/18/26 1:20 AM on ~/Photos (123 files moved)".
QString runTitle(const RunSummary& run);

} // namespace quillmere::ui
