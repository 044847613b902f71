/*
 * Builds the wording of the question before a run and of the report after it, from the counts in a
 * FlattenResult and, for the question, the plan. The functions share no state: they append a
 * sentence for a count above zero or a flag that is set, so an outcome that did not occur leaves
 * no line. Counts pass through the helpers of run_text, which write them in the default locale.
 * Sentences are translated whole, since word order differs between languages.
 */
#include "controller/run_report.h"

#include "controller/path_text.h"
#include "controller/run_text.h"

#include <QCoreApplication>

namespace quillmere::ui {

namespace {

/// The context of these words for translators.
struct RunReport {
    // Gives the struct a static tr() whose context is "RunReport". Catalogues look texts up by
    // that context, so renaming it here alone would lose their translations.
    Q_DECLARE_TR_FUNCTIONS(RunReport)
};

QString folders(std::int64_t count)
{
    return RunReport::tr("%Ln emptied subfolder(s)", nullptr, pluralCount(count));
}

} // namespace

QString consequencesText(const RunPlanText& plan, const FlattenResult& preview)
{
    const RunDetails& d = preview.details();
    // The three values go in with one arg() call, which replaces the markers in a single pass.
    // Chained calls would also replace a "%2" that happens to be part of a folder's name.
    QString text = RunReport::tr("From: %1\nInto: %2%3\n")
                       .arg(shortFolderText(toFsPath(plan.source)), shortFolderText(toFsPath(plan.destination)),
                            plan.byCategory ? RunReport::tr(" (in category folders)") : QString());
    // This line is left open, without a line break, so that the clause about renamed files can
    // follow on it: "• 12 files moved, 3 of them under a new name…". The break is added after that
    // clause. The leading break leaves an empty line below the folders.
    text += (plan.moving ? RunReport::tr("\n• %1 moved") : RunReport::tr("\n• %1 copied"))
                .arg(filesText(preview.processed()));
    if (d.renamed > 0) {
        text += RunReport::tr(", %1 of them under a new name as theirs is taken").arg(countText(d.renamed));
    }
    text += QLatin1Char('\n');
    if (d.replaced > 0) {
        text += RunReport::tr("• %1 replace a file of the same name; the replaced files go to the trash\n")
                    .arg(filesText(d.replaced));
    }
    if (preview.skipped() > 0) {
        text += RunReport::tr("• %1 skipped, as their names are taken\n").arg(filesText(preview.skipped()));
    }
    if (d.identical > 0) {
        // tr() picks the plural form from an int and writes the same number in place of %Ln, so
        // the 64-bit count is capped first.
        const int n = pluralCount(d.identical);
        text +=
            plan.moving
                ? RunReport::tr("• %Ln file(s) identical to the file at their name: they go to the trash\n", nullptr, n)
                : RunReport::tr("• %Ln file(s) identical to the file at their name: they are not copied\n", nullptr, n);
    }
    if (d.alreadyInPlace > 0) {
        text += RunReport::tr("• %1 already in place, left as they are\n").arg(filesText(d.alreadyInPlace));
    }
    if (d.foldersRemoved > 0) {
        text += RunReport::tr("• %1 removed\n").arg(folders(d.foldersRemoved));
    }
    if (preview.errors() > 0) {
        // Files that cannot be placed, and folders that cannot be read: a dry run lists each.
        text += RunReport::tr("• %1 error(s) would occur; a dry run lists them\n").arg(countText(preview.errors()));
    }
    if (d.sourceDeleted) {
        text += RunReport::tr("• The source folder goes to the trash afterwards\n");
    }
    // Compares the ticked files with those the preview counted: 120 listed and a total of 117 give
    // "3 of the listed files are gone".
    if (plan.listed > d.total) {
        text += RunReport::tr("• %1 of the listed files are gone since the list was made\n")
                    .arg(countText(plan.listed - d.total));
    }
    if (plan.resized > 0) {
        text += RunReport::tr("• %1 of the listed files have changed since the list was made\n")
                    .arg(countText(plan.resized));
    }
    // The advice to refresh appears once, even when files are both gone and changed.
    if (plan.listed > d.total || plan.resized > 0) {
        text += RunReport::tr("  Refresh (F5) lists the folder as it is now.\n");
    }
    return text;
}

QString optionsText(const FlattenOptions& options)
{
    QString text;
    if (options.keepFolderNames) {
        text += RunReport::tr("Each name begins with its folders: 2019/12-24/photo.jpg becomes "
                              "“2019 - 12-24 - photo.jpg”.\n");
    }
    if (options.skipIdentical) {
        // The mode decides what becomes of the duplicate: a move sends it to the trash, a copy
        // leaves it where it is.
        text += options.mode == FlattenMode::move
                    ? RunReport::tr("A file whose name is taken by the same bytes is kept once; the duplicate goes "
                                    "to the trash.\n")
                    : RunReport::tr("A file whose name is taken by the same bytes is kept once; the duplicate is "
                                    "not copied.\n");
    }
    return text;
}

QString runEndTitle(const FlattenResult& result)
{
    // A stop is tested before errors, so a stopped run that also had errors is titled as stopped.
    if (result.details().cancelled) {
        return RunReport::tr("Stopped after %1 of %2")
            .arg(countText(result.processed() + result.skipped() + result.errors() + result.details().alreadyInPlace +
                           result.details().identical),
                 filesText(result.details().total));
    }
    if (result.errors() > 0) {
        return RunReport::tr("Finished with %1 error(s)").arg(countText(result.errors()));
    }
    return RunReport::tr("Operation Finished");
}

QString runDetailsText(const FlattenResult& result, bool dryRun, bool moving)
{
    const RunDetails& d = result.details();
    QString text;
    if (d.renamed > 0) {
        text += dryRun ? RunReport::tr("%1 would get a new name, as theirs is taken.\n").arg(filesText(d.renamed))
                       : RunReport::tr("%1 got a new name, as theirs was taken.\n").arg(filesText(d.renamed));
    }
    if (d.replaced > 0) {
        text += dryRun ? RunReport::tr("%1 would replace a file of the same name, which would go to the trash.\n")
                             .arg(filesText(d.replaced))
                       : RunReport::tr("%1 replaced a file of the same name; the replaced files are in the trash.\n")
                             .arg(filesText(d.replaced));
    }
    if (d.alreadyInPlace > 0) {
        text += RunReport::tr("%1 already in place.\n").arg(filesText(d.alreadyInPlace));
    }
    if (d.identical > 0) {
        const int n = pluralCount(d.identical);
        text +=
            !moving ? RunReport::tr("%Ln file(s) identical to the file at their name, not copied.\n", nullptr, n)
            : dryRun
                ? RunReport::tr("%Ln file(s) identical to the file at their name would go to the trash.\n", nullptr, n)
                : RunReport::tr("%Ln file(s) identical to the file at their name went to the trash; undo brings "
                                "them back.\n",
                                nullptr, n);
    }
    if (d.foldersRemoved > 0 && moving) {
        text += dryRun ? RunReport::tr("%1 would be removed.\n").arg(folders(d.foldersRemoved))
                       : RunReport::tr("%1 removed.\n").arg(folders(d.foldersRemoved));
    }
    if (d.sourceDeleted) {
        text += dryRun ? RunReport::tr("The source folder would go to the trash.\n")
                : d.sourceInTrash.empty()
                    ? RunReport::tr("The source folder was deleted.\n")
                    : RunReport::tr("The source folder is in the trash, and can be restored from there.\n");
    }
    // The sentence points to the output log for files that failed to be placed, so it is kept to
    // real runs.
    if (result.errors() > 0 && !dryRun) {
        text += RunReport::tr("%1 could not be placed: the output log says why.\n").arg(filesText(result.errors()));
    }
    return text;
}

} // namespace quillmere::ui
