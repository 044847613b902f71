#pragma once
// The words of a flatten run's question and closing report: what it will do, what it did, with
// nothing left out (files renamed, replaced into the trash, skipped, already in place, folders
// removed, the source folder, a stop or errors).

#include "quillmere/flatten_service.h"
#include "quillmere/records.h"

#include <QString>

#include <cstdint>

namespace quillmere::ui {

/// What the question before a run shows besides its first line.
struct RunPlanText {
    QString source;      ///< the source folder as chosen
    QString destination; ///< the destination folder as chosen (the source when the same)
    bool byCategory = false;
    bool moving = true;
    std::int64_t listed = 0;  ///< files ticked in the list
    std::int64_t resized = 0; ///< of those, files whose size changed since the list was made
};

/// The consequences a dry run of the plan foresaw, for the question before the real run: the
/// folders by name, then one line for each thing that will happen.
QString consequencesText(const RunPlanText& plan, const FlattenResult& preview);

/// The lines that state the options which change what a run does with a file beyond the folder it
/// goes to (names with folders, identical files kept once); empty when none is on.
QString optionsText(const FlattenOptions& options);

/// The title of a finished run's report: "Operation Finished" for a clean run, "Stopped after
/// 62,633 of 100,000 files" after a stop, "Finished with N error(s)" after errors.
QString runEndTitle(const FlattenResult& result);

/// The lines of what else a run did (or, for a dry run, would do), each ending in a line break;
/// empty when there is nothing to add.
QString runDetailsText(const FlattenResult& result, bool dryRun, bool moving);

} // namespace quillmere::ui
