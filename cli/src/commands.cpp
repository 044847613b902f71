/*
 * Carries out the parsed commands: checks the paths it is given, calls the engine, writes the
 * report to standard output and turns the outcome into an exit status. A flatten or an undo runs
 * inside a block holding its progress bar, so the bar is gone before the report starts, and the
 * result is kept in an optional declared outside that block. The interrupt guard must exist before
 * the engine is called. With JSON asked for, notes meant for people are left out, so standard
 * output holds a single document. Failures found here go through reportFailure, while engine
 * exceptions pass through uncaught.
 */
#include "commands.h"

#include "interrupt.h"
#include "output.h"
#include "printable_text.h"
#include "progress_bar.h"
#include "standard_output.h"
#include "terminal.h"

#include "quillmere/folder_scan.h"
#include "quillmere/log_text.h"
#include "quillmere/paths.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace quillmere::cli {

namespace {

bool isFolder(const std::filesystem::path& path)
{
    // The error_code overload keeps a missing or unreadable path from throwing: it simply counts
    // as no folder.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

int exitStatusFor(std::int64_t errors)
{
    // The count is not passed on as the status: 1 error and 300 errors both give 1.
    return errors > 0 ? exitFailed : exitOk;
}

// Written in pieces: a run over a million files has as many lines.
void printLines(const LogLines& logs, const std::string& summary)
{
    constexpr std::size_t pieceSize = 64 * 1024;
    const bool colour = stdoutWantsColour();
    std::string text;
    for (const LogLine entry : logs) {
        text += formatLogLine(entry, colour);
        // Tested after a line is added, so a piece may exceed 64 KiB by part of a line, but a line
        // is never split between two writes.
        if (text.size() >= pieceSize) {
            writeStandardOutput(text);
            text.clear();
        }
    }
    text += printableText(summary);
    text += '\n';
    writeStandardOutput(text);
}

// Compares the texts as given, without resolving them: no destination or an identical one is the
// same folder, while "/a/b" and "/a/b/" count as different.
bool sameFolderText(const FlattenCommand& command)
{
    return !command.dest || command.dest->native() == command.source.native();
}

} // namespace

FlattenOptions makeFlattenOptions(const FlattenCommand& command, std::vector<std::filesystem::path> selected)
{
    const bool sameFolder = sameFolderText(command);
    FlattenOptions options;
    options.sourcePath = command.source;
    if (!sameFolder) {
        options.destPath = command.dest;
    }
    options.mode = command.mode;
    options.conflictStrategy = command.conflict;
    options.organizeByCategory = command.byCategory;
    options.dryRun = command.dryRun;
    // Dropped for a flatten into the source itself, where the moved files end up in that very
    // folder.
    options.deleteSource = command.deleteSource && !sameFolder;
    options.skipIdentical = command.skipIdentical;
    options.keepFolderNames = command.keepFolderNames;
    options.selectedPaths.reserve(selected.size());
    for (auto& path : selected) {
        options.selectedPaths.push_back(std::move(path).native());
    }
    return options;
}

int runFlatten(const FlattenCommand& command)
{
    if (!isFolder(command.source)) {
        reportFailure("not a folder: " + displayText(command.source));
        return exitFailure;
    }
    // Only a warning: the run goes on, and makeFlattenOptions leaves the flag out by the same
    // test.
    if (command.deleteSource && sameFolderText(command)) {
        reportFailure("--delete-source has no effect without a different --dest; the source folder stays");
    }

    FlattenOptions options = makeFlattenOptions(command, command.only);
    // Without --only every file found is handled: the engine's own listing is enough.
    options.allFiles = command.only.empty();

    // Declared outside the block below, so it still covers the printing of the report;
    // options.stop points at the guard's stop request, which the engine can consult during the
    // run.
    InterruptGuard guard(InterruptGuard::FirstInterrupt::cancel);
    options.stop = &InterruptGuard::stop();
    std::optional<FlattenResult> result;
    {
        ProgressBar progress(stderrIsTerminal());
        result = FlattenService::flatten(options, progress.reports());
    }
    // A request that came after the last file changed nothing: the run was not stopped.
    const bool stoppedBySignal = result->details().cancelled;
    // Comes before any output, so that Ctrl-C during a long report ends the process, unless the
    // run was itself asked to stop.
    guard.runEnded();

    if (command.json) {
        writeFlattenJson(*result, writeStandardOutput);
    } else {
        printLines(result->logs(), flattenSummary(*result, command.dryRun));
    }
    // A stop outranks errors: a cancelled run with 3 failed files gives 130, not 1.
    return stoppedBySignal ? exitInterrupted : exitStatusFor(result->errors());
}

namespace {

// Undoing a run that newer runs built on cannot give back the tree from before it: says so.
void warnOfNewerRuns(const std::filesystem::path& logPath)
{
    const std::vector<RunSummary> runs = FlattenService::listRuns();
    const auto run = std::find_if(runs.begin(), runs.end(),
                                  [&](const RunSummary& candidate) { return pathEquals(candidate.logPath, logPath); });
    // A log that is not among the listed runs can still be undone; there is just nothing to
    // compare it with, so no note appears.
    if (run == runs.end()) {
        return;
    }
    const auto newer = FlattenService::newerRunsInSameFolders(runs, *run);
    if (!newer.empty()) {
        writeStandardOutput("Note: " + std::to_string(newer.size()) + " newer run(s) also changed files in " +
                            printableText(displayText(run->destination)) +
                            "; undo them first to get back exactly the tree before this run.\n");
    }
}

} // namespace

// The two ways of finding no log differ in status: a named log that is not a regular file gives 2,
// having no run left to undo gives 1.
int runUndo(const UndoCommand& command)
{
    std::filesystem::path logPath;
    if (command.logFile) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(*command.logFile, error)) {
            reportFailure("no undo log at " + displayText(*command.logFile));
            return exitFailure;
        }
        logPath = *command.logFile;
        if (!command.json) {
            warnOfNewerRuns(logPath);
        }
    } else {
        // The newest run there is anything left to undo of: a run whose every file is gone or
        // changed since would only give errors, and would hide every older run for good.
        const auto run = FlattenService::newestRunToUndo();
        if (!run) {
            reportFailure("no undo log to apply in " + displayText(FlattenService::undoLogDir()));
            return exitFailed;
        }
        logPath = run->logPath;
        if (!command.json) {
            writeStandardOutput("Undoing the run of " + historyLine(*run) + "\n");
        }
    }

    std::optional<UndoResult> result;
    {
        // Undo is handed no stop request, hence refuse: the first signal leaves it running. The
        // guard ends with this block, before the report is printed.
        InterruptGuard guard(InterruptGuard::FirstInterrupt::refuse);
        ProgressBar progress(stderrIsTerminal());
        result = FlattenService::undo({logPath}, progress.reports());
    }

    if (command.json) {
        writeUndoJson(*result, writeStandardOutput);
    } else {
        printLines(result->logs(), undoSummary(*result));
    }
    return exitStatusFor(result->errors());
}

int runLatestLog(const LatestLogCommand&)
{
    const auto latest = FlattenService::getLatestUndoLog();
    if (!latest) {
        reportFailure("no undo log found");
        return exitFailed;
    }
    // The path's own text (on POSIX its bytes), so that scripts can hand it back to `undo` unchanged.
    writeStandardOutput(utf8FromPath(*latest) + '\n');
    return exitOk;
}

int runHistory(const HistoryCommand& command)
{
    const std::vector<RunSummary> runs = FlattenService::listRuns();
    if (command.json) {
        writeHistoryJson(runs, writeStandardOutput);
    } else {
        // Keeps the order listRuns gives. With no runs nothing is printed, and the status is still
        // 0.
        for (const RunSummary& run : runs) {
            writeStandardOutput(historyLine(run) + '\n');
        }
    }
    return exitOk;
}

int runForget(const ForgetCommand& command)
{
    // If this throws, the confirmation below is never written.
    FlattenService::forget(command.logFile);
    writeStandardOutput("Set aside: " + printableText(displayText(command.logFile)) +
                        " is in the trash; the run's files stay where they are.\n");
    return exitOk;
}

int runScan(const ScanCommand& command)
{
    if (!isFolder(command.source)) {
        reportFailure("not a folder: " + displayText(command.source));
        return exitFailure;
    }
    const FolderListing listing = scanFolder(command.source);
    if (command.json) {
        writeScanJson(listing, writeStandardOutput);
    } else {
        writeScanText(listing, writeStandardOutput);
    }
    return exitOk;
}

} // namespace quillmere::cli
