// quillmere-cli flatten, run as a child process on real temporary trees.

#include "sandbox.h"

#include "quillmere/log_text.h"
#include "quillmere/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <regex>
#include <set>
#include <tuple>

namespace quillmere::test {
namespace {

using Json = nlohmann::json;
using Tree = std::map<std::string, std::string>;

/// The tree most tests start from: five files, two of them named photo.jpg.
const Tree sampleTree = {
    {"top.txt", "top"},        {"sub/photo.jpg", "p1"}, {"sub/deep/notes.md", "n"},
    {"other/photo.jpg", "p2"}, {"other/song.mp3", "s"},
};

// Writes each entry of `tree` as a file below `folder`. Keys are relative paths with forward
// slashes and values whole contents, the shape snapshot() returns, so a laid tree can be compared
// with a snapshot directly once folder entries are left out.
void lay(const Sandbox& box, const Tree& tree, std::string_view folder = "src")
{
    for (const auto& [relative, content] : tree) {
        box.write(std::string(folder) + "/" + relative, content);
    }
}

std::string arg(const Sandbox& box, std::string_view relative)
{
    return (box / relative).string();
}

/// A folder as the engine's messages name it: absolute and normalised, spelled as given.
std::string shown(const Sandbox& box, std::string_view relative)
{
    // The expectation goes through the library's own path and text functions, so a test compares
    // like with like instead of assuming that box.root() is spelled the way the messages spell it.
    return displayText(normalisedPath(box / relative));
}

/// The words the engine gives a line of `kind` with the places and error of `line`, to check that
/// its "message" carries them. The runs that use it move their files.
std::string wordsOf(LogKind kind, const Json& line)
{
    const auto place = [&line](const char* member) {
        // A line carries just the members that apply to it: the sweep's line, for one, has no
        // "src". A missing member becomes an empty path here, since at() would throw.
        return line.contains(member) ? pathFromUtf8(line.at(member).get<std::string>()) : fs::path();
    };
    return lineText({kind, place("src"), place("dest"), line.value("error", std::string())},
                    {FlattenMode::move, {}, {}});
}

TEST(CliFlatten, MoveInPlaceFlattensSweepsAndWritesAnUndoLog)
{
    Sandbox box;
    lay(box, sampleTree);
    const ChildOutput run = box.run({"flatten", arg(box, "src"), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Json result = parseJson(run);

    // The members in their documented order (checked on the text: parsing sorts them).
    EXPECT_EQ(run.out.rfind("{\"processed\":4,\"skipped\":0,\"errors\":0,\"undoLogPath\":\"", 0), 0u) << run.out;
    // After them, what else the run did.
    EXPECT_EQ(result.size(), 14u);
    // Five files are found, but top.txt already lies at the top of src and counts as
    // alreadyInPlace, which leaves the 4 processed. Of the two files named photo.jpg, the second
    // to arrive finds the name taken and makes the single rename.
    EXPECT_EQ(result.at("total"), 5);
    EXPECT_EQ(result.at("renamed"), 1);
    EXPECT_EQ(result.at("replaced"), 0);
    EXPECT_EQ(result.at("alreadyInPlace"), 1);
    EXPECT_GE(result.at("foldersRemoved"), 1);
    EXPECT_EQ(result.at("identical"), 0);
    EXPECT_EQ(result.at("sourceDeleted"), false);
    EXPECT_TRUE(result.at("sourceInTrash").is_null());
    EXPECT_EQ(result.at("cancelled"), false);

    // snapshot() lists folders too, under keys that end in a slash, so a size of 5 also proves
    // that the sweep left no emptied folder behind.
    const Tree after = snapshot(box / "src");
    EXPECT_EQ(after.size(), 5u) << testing::PrintToString(after);
    EXPECT_EQ(after.at("top.txt"), "top");
    EXPECT_EQ(after.at("notes.md"), "n");
    EXPECT_EQ(after.at("song.mp3"), "s");
    // One photo keeps its name, the other is numbered; both contents survive.
    const std::set<std::string> photos = {after.at("photo.jpg"), after.at("photo (1).jpg")};
    EXPECT_EQ(photos, (std::set<std::string>{"p1", "p2"}));

    // A line for each file moved, then the sweep's.
    const Json& entries = result.at("logs");
    // Four moves and one sweep line; top.txt did not move and gets no line. This has to be an
    // ASSERT, because back() on an empty array is undefined.
    ASSERT_EQ(entries.size(), 5u) << run.out;
    EXPECT_EQ(entries.back().at("type"), "info");
    EXPECT_EQ(entries.back().at("kind"), "foldersRemoved");
    // The three are sub/deep, sub and other. sub can go only after sub/deep has, as it is not
    // empty before.
    EXPECT_EQ(result.at("foldersRemoved"), 3);

    // Each file's line says what became of it and names where it was and where it went, after its
    // type and message; the content at "dest" is the content that was at "src".
    EXPECT_TRUE(std::regex_search(
        run.out, std::regex(R"(\{"type":"success","message":"[^"]*","kind":"placed","src":"[^"]*","dest":"[^"]*"\})")))
        << run.out;
    // A multiset leaves the order of the moves open, yet still shows a file that was reported
    // twice.
    std::multiset<std::tuple<std::string, std::string, std::string>> files; // type, kind, name at "dest"
    for (const auto& entry : entries) {
        EXPECT_FALSE(entry.contains("error")) << entry;
        if (!entry.contains("src")) {
            EXPECT_EQ(entry.at("kind"), "foldersRemoved");
            continue;
        }
        files.insert(
            {entry.at("type").get<std::string>(), entry.at("kind").get<std::string>(), lastName(entry.at("dest"))});
        // The kind picks the wording to expect: the numbered photo is checked against the words
        // for a rename, the other three files against those for a plain placing.
        EXPECT_EQ(entry.at("message"),
                  wordsOf(entry.at("kind") == "renamed" ? LogKind::renamed : LogKind::placed, entry));
        // Compared with forward slashes, as Windows writes back slashes (no name here holds one).
        const auto slashed = [](std::string text) {
            std::replace(text.begin(), text.end(), '\\', '/');
            return text;
        };
        const std::string src = slashed(entry.at("src"));
        const std::string dest = slashed(entry.at("dest"));
        const std::string root = slashed(shown(box, "src")) + "/";
        // rfind(root, 0) looks at position 0 alone, so it tests for a prefix. Both checks are
        // ASSERTs because the substr() calls below cut off root.size() characters and would yield
        // a wrong key, or throw, for a path outside src.
        ASSERT_EQ(src.rfind(root, 0), 0u) << src;
        ASSERT_EQ(dest.rfind(root, 0), 0u) << dest;
        // Ties the report to the disk. If the line says sub/photo.jpg went to "photo (1).jpg",
        // then after.at("photo (1).jpg") must be "p1", the content sampleTree gives for
        // sub/photo.jpg. This holds whichever photo was numbered.
        EXPECT_EQ(after.at(dest.substr(root.size())), sampleTree.at(src.substr(root.size()))) << src << " -> " << dest;
    }
    using File = std::tuple<std::string, std::string, std::string>;
    EXPECT_EQ(files, (std::multiset<File>{{"success", "placed", "photo.jpg"},
                                          {"success", "placed", "notes.md"},
                                          {"success", "renamed", "photo (1).jpg"},
                                          {"success", "placed", "song.mp3"}}));

    const auto logs = box.logs();
    // Exactly one log per run, asserted before front() is read; the path told in the result must
    // be that very file.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(result.at("undoLogPath").get<std::string>(), logs.front().string());
}

/// One flatten run with options: its arguments after SOURCE, its counts, and what it must
/// leave on disk.
struct VariantCase {
    std::string name;
    // A function and not a plain list, because the paths depend on the sandbox, which is made
    // afresh for each case.
    std::function<std::vector<std::string>(const Sandbox&)> extraArgs;
    int exitCode;
    int processed;
    int skipped;
    int errors;
    // Checked twice by the loop: "undoLogPath" must be a string and one log must lie on disk, or
    // neither. Dry runs, refused runs and runs that find no files write none.
    bool writesLog;
    std::function<void(const Sandbox&, const Json&, const ChildOutput&)> check;
    // Runs after both trees are laid and before the flatten, to add what sampleTree lacks. By
    // default it does nothing.
    std::function<void(const Sandbox&)> prepare = [](const Sandbox&) {};
};

// Compares src with the twin tree that the loop lays as "original" beside it. A case whose
// `prepare` writes into src cannot use this, since the twin does not get the extra file.
void expectSourceUntouched(const Sandbox& box)
{
    EXPECT_EQ(snapshot(box / "src"), snapshot(box / "original"));
}

TEST(CliFlatten, OptionsShapeTheRun)
{
    const std::vector<VariantCase> cases = {
        {"copy into category folders of another folder",
         [](const Sandbox& b) {
             // With another folder as destination nothing is in place beforehand, so all 5 files
             // count as processed, against 4 for a run in place.
             return std::vector<std::string>{"--dest", arg(b, "out"), "--copy", "--by-category"};
         },
         0, 5, 0, 0, true,
         [](const Sandbox& b, const Json&, const ChildOutput&) {
             expectSourceUntouched(b);
             const Tree out = snapshot(b / "out");
             for (const char* path : {"Images/photo.jpg", "Images/photo (1).jpg", "Documents/top.txt",
                                      "Documents/notes.md", "Audio/song.mp3"}) {
                 EXPECT_EQ(out.count(path), 1u) << path << " in " << testing::PrintToString(out);
             }
             EXPECT_EQ(out.size(), 8u) << testing::PrintToString(out); // five files, three folders
         }},
        {"skip leaves the second photo where it was",
         [](const Sandbox&) {
             // notes.md, song.mp3 and the first photo move, which makes 3 processed; the second
             // photo finds its name taken and is the 1 skipped.
             return std::vector<std::string>{"--conflict", "skip"};
         },
         0, 3, 1, 0, true,
         [](const Sandbox& b, const Json& result, const ChildOutput&) {
             const auto skipped = linesOf(result, "skippedDuplicate");
             ASSERT_EQ(skipped.size(), 1u) << result.at("logs");
             EXPECT_EQ(skipped[0].at("type"), "info");
             EXPECT_EQ(lastName(skipped[0].at("src")), "photo.jpg");
             EXPECT_TRUE(fs::exists(b / "src/photo.jpg"));
             // On two booleans this is an exclusive or: exactly one of the two photos is still in
             // its folder. Which one depends on the order of the run and is left open.
             EXPECT_NE(fs::exists(b / "src/sub/photo.jpg"), fs::exists(b / "src/other/photo.jpg"));
         }},
        {"overwrite replaces the first photo with the second",
         [](const Sandbox&) {
             return std::vector<std::string>{"--conflict", "overwrite"};
         },
         0, 4, 0, 0, true,
         [](const Sandbox& b, const Json&, const ChildOutput&) {
             // Both photos count as processed, hence 4, although they end as one file. The 4
             // entries left are top.txt, notes.md, song.mp3 and photo.jpg.
             const Tree after = snapshot(b / "src");
             EXPECT_EQ(after.size(), 4u) << testing::PrintToString(after);
             EXPECT_EQ(after.count("photo (1).jpg"), 0u);
         },
         [](const Sandbox&) {}},
        {"dry run touches nothing",
         [](const Sandbox& b) {
             // The counts of a dry run are those of the simulated moves, so 5 are processed while
             // no log is written. --delete-source shows up merely as the closing line that says
             // what would happen.
             return std::vector<std::string>{"--dry-run", "--dest", arg(b, "out"), "--delete-source"};
         },
         0, 5, 0, 0, false,
         [](const Sandbox& b, const Json& result, const ChildOutput&) {
             expectSourceUntouched(b);
             EXPECT_FALSE(fs::exists(b / "out"));
             const Json& logs = result.at("logs");
             ASSERT_FALSE(logs.empty());
             EXPECT_EQ(logs.front().at("type"), "warning");
             EXPECT_EQ(logs.front().at("kind"), "dryRunBanner");
             EXPECT_EQ(logs.back().at("type"), "info");
             EXPECT_EQ(logs.back().at("kind"), "wouldDeleteSource");
             EXPECT_EQ(logs.back().at("src"), shown(b, "src"));
         }},
        {"--only narrows the run to the named files",
         [](const Sandbox& b) {
             // The third path names no file. It is passed over without an error: the run still
             // ends with status 0, 2 processed and 0 errors.
             return std::vector<std::string>{"--only", arg(b, "src/sub/photo.jpg"),
                                             "--only", arg(b, "src/other/song.mp3"),
                                             "--only", arg(b, "src/not-there.txt")};
         },
         0, 2, 0, 0, true,
         [](const Sandbox& b, const Json&, const ChildOutput&) {
             // other/photo.jpg was not chosen, so it neither moves nor clashes with the photo from
             // sub. The folders stay because each still holds a file.
             EXPECT_EQ(snapshot(b / "src"), (Tree{{"top.txt", "top"},
                                                  {"photo.jpg", "p1"},
                                                  {"song.mp3", "s"},
                                                  {"sub/", ""},
                                                  {"sub/deep/", ""},
                                                  {"sub/deep/notes.md", "n"},
                                                  {"other/", ""},
                                                  {"other/photo.jpg", "p2"}}));
         }},
        {"--skip-identical keeps a photo once and its duplicate in the trash",
         [](const Sandbox&) { return std::vector<std::string>{"--skip-identical"}; }, 0, 4, 0, 0, true,
         [](const Sandbox& b, const Json& result, const ChildOutput&) {
             // `prepare` adds again/photo.jpg with the content "p1", so six files are found. That
             // one becomes photo.jpg, the photo from other becomes "photo (1).jpg", and the one
             // from sub repeats "p1" and is set aside. With notes.md and song.mp3 that makes 4
             // processed and 1 identical; top.txt is in place.
             EXPECT_EQ(snapshot(b / "src"), (Tree{{"top.txt", "top"},
                                                  {"photo.jpg", "p1"},
                                                  {"photo (1).jpg", "p2"},
                                                  {"notes.md", "n"},
                                                  {"song.mp3", "s"}}));
             EXPECT_EQ(result.at("identical"), 1);
             const auto identical = linesOf(result, "skippedIdentical");
             ASSERT_EQ(identical.size(), 1u) << result.at("logs");
             // "src" names the duplicate that was set aside and "dest" the file kept in its stead.
             EXPECT_EQ(identical[0].at("src"), shown(b, "src/sub/photo.jpg"));
             EXPECT_EQ(identical[0].at("dest"), shown(b, "src/photo.jpg"));
             EXPECT_EQ(identical[0].at("message"), "Skipped identical: photo.jpg");
         },
         [](const Sandbox& b) { b.write("src/again/photo.jpg", "p1"); }},
        {"--keep-folder-names names each file by its folders",
         [](const Sandbox&) { return std::vector<std::string>{"--keep-folder-names"}; }, 0, 4, 0, 0, true,
         [](const Sandbox& b, const Json& result, const ChildOutput&) {
             EXPECT_EQ(snapshot(b / "src"), (Tree{{"top.txt", "top"},
                                                  {"sub - photo.jpg", "p1"},
                                                  {"other - photo.jpg", "p2"},
                                                  {"sub - deep - notes.md", "n"},
                                                  {"other - song.mp3", "s"}}));
             // The folder names already keep the two photos apart, so no number is needed, and a
             // name made longer by its folders does not count as renamed.
             EXPECT_EQ(result.at("renamed"), 0);
         }},
        {"--only naming nothing that exists finds no files",
         [](const Sandbox& b) {
             // A choice that matches nothing is not a failure: the status is 0, and the one line
             // is of type info.
             return std::vector<std::string>{"--only", arg(b, "elsewhere/a.txt")};
         },
         0, 0, 0, 0, false,
         [](const Sandbox& b, const Json& result, const ChildOutput&) {
             expectSourceUntouched(b);
             EXPECT_EQ(kindsOf(result), std::vector<std::string>{"noFiles"});
             EXPECT_EQ(result.at("logs")[0].at("type"), "info");
         }},
        {"the source is deleted after a clean move to another folder",
         [](const Sandbox& b) {
             return std::vector<std::string>{"--dest", arg(b, "out"), "--delete-source"};
         },
         0, 5, 0, 0, true,
         [](const Sandbox& b, const Json& result, const ChildOutput&) {
             EXPECT_FALSE(fs::exists(b / "src"));
             EXPECT_EQ(snapshot(b / "out").size(), 5u);
             const Json& logs = result.at("logs");
             // Guards the index below: size() is unsigned, so with fewer than two lines size() - 2
             // would wrap around to a huge number.
             ASSERT_GE(logs.size(), 2u);
             const Json& deleted = logs[logs.size() - 2];
             EXPECT_EQ(deleted.at("type"), "info");
             EXPECT_EQ(deleted.at("kind"), "sourceDeleted");
             EXPECT_EQ(deleted.at("src"), shown(b, "src"));
             EXPECT_EQ(logs.back().at("type"), "info");
             EXPECT_EQ(logs.back().at("kind"), "sourceInTrash");
             EXPECT_EQ(result.at("sourceDeleted"), true);
             // The place in the trash is given as a string when the source was deleted; in the run
             // in place above the same member is null.
             EXPECT_TRUE(result.at("sourceInTrash").is_string());
         }},
        {"--delete-source without another folder is ignored with a note",
         [](const Sandbox& b) {
             // The destination is src itself, spelled out, so deleting the source would delete the
             // result as well. As in any run in place, top.txt needs no copy and 4 files are
             // processed.
             return std::vector<std::string>{"--delete-source", "--dest", arg(b, "src"), "--copy"};
         },
         0, 4, 0, 0, true,
         [](const Sandbox& b, const Json&, const ChildOutput& run) {
             EXPECT_TRUE(fs::exists(b / "src/sub/photo.jpg"));
             // The note goes to standard error, which keeps standard output free for the JSON.
             // This is why `check` is handed the raw output besides the parsed result.
             EXPECT_NE(run.err.find("--delete-source"), std::string::npos) << run.err;
         }},
        {"a destination inside the source is refused",
         [](const Sandbox& b) {
             return std::vector<std::string>{"--dest", arg(b, "src/inner")};
         },
         1, 0, 0, 1, false,
         [](const Sandbox& b, const Json& result, const ChildOutput&) {
             expectSourceUntouched(b);
             // The refusal is the run's single line and its single error: nothing was processed
             // and no log was written. The size is asserted first because the lines below index
             // the array.
             ASSERT_EQ(result.at("logs").size(), 1u);
             EXPECT_EQ(result.at("logs")[0].at("kind"), "refused");
             EXPECT_EQ(result.at("logs")[0].at("error"),
                       "Security restriction: Destination folder cannot be inside the source folder.");
         }},
        {"files that fail make the exit status 1",
         [](const Sandbox& b) {
             return std::vector<std::string>{"--dest", arg(b, "out"), "--conflict", "overwrite"};
         },
         1, 3, 0, 2, true,
         [](const Sandbox& b, const Json& result, const ChildOutput&) {
             // A folder sits where the photos would go: both photos fail and stay.
             EXPECT_TRUE(fs::exists(b / "src/sub/photo.jpg"));
             // Overwriting replaces files, not the folder that `prepare` put at out/photo.jpg. The
             // other three files still move, so the run has 3 processed, 2 errors and an undo log
             // in spite of its exit status of 1.
             EXPECT_TRUE(fs::exists(b / "src/other/photo.jpg"));
             // Each failure is told as data: its kind, both paths and the system's reason.
             int failures = 0;
             for (const auto& entry : result.at("logs")) {
                 if (entry.at("kind") != "failed") {
                     continue;
                 }
                 ++failures;
                 EXPECT_EQ(entry.at("type"), "error");
                 EXPECT_TRUE(std::string(entry.at("src")).ends_with("photo.jpg")) << entry;
                 EXPECT_TRUE(std::string(entry.at("dest")).ends_with("photo.jpg")) << entry;
                 EXPECT_FALSE(std::string(entry.at("error")).empty()) << entry;
                 // wordsOf() builds the sentence from the line's own "src", "dest" and "error", so
                 // the message and the data beside it cannot drift apart unnoticed.
                 EXPECT_EQ(entry.at("message"), wordsOf(LogKind::failed, entry));
             }
             EXPECT_EQ(failures, 2);
         },
         [](const Sandbox& b) { fs::create_directories(b / "out/photo.jpg"); }},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        lay(box, sampleTree);
        // The untouched twin lies next to src, not inside it, so that the run does not pick it up
        // as files to flatten.
        lay(box, sampleTree, "original");
        c.prepare(box);
        std::vector<std::string> args = {"flatten", arg(box, "src")};
        for (auto& extra : c.extraArgs(box)) {
            args.push_back(extra);
        }
        args.push_back("--json");
        const ChildOutput run = box.run(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const Json result = parseJson(run);
        // at() on a null value throws, which would end the test and leave the remaining cases of
        // the table untried. Going on to the next case avoids that.
        if (result.is_null()) {
            continue;
        }
        EXPECT_EQ(result.at("processed"), c.processed);
        EXPECT_EQ(result.at("skipped"), c.skipped);
        EXPECT_EQ(result.at("errors"), c.errors);
        EXPECT_EQ(result.at("undoLogPath").is_string(), c.writesLog) << result.at("undoLogPath");
        EXPECT_EQ(box.logs().size(), c.writesLog ? 1u : 0u);
        // An ASSERT that fails inside `check` returns from that lambda alone, so the loop carries
        // on with the next case.
        c.check(box, result, run);
    }
}

TEST(CliFlatten, HumanOutputIsTheEngineLinesThenASummary)
{
    Sandbox box;
    lay(box, {{"a/one.txt", "1"}, {"b/two.txt", "2"}});
    // A dry run changes nothing, so the same run with --json tells which lines to expect.
    const ChildOutput asJson = box.run({"flatten", arg(box, "src"), "--dry-run", "--json"});
    const Json told = parseJson(asJson);
    ASSERT_TRUE(told.is_object());
    EXPECT_EQ(kindsOf(told),
              (std::vector<std::string>{"dryRunBanner", "wouldPlace", "wouldPlace", "wouldRemoveFolders"}));
    const ChildOutput dry = box.run({"flatten", arg(box, "src"), "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0);
    EXPECT_EQ(dry.err, "");
    auto out = lines(dry.out);
    ASSERT_EQ(out.size(), 5u) << dry.out; // banner, two files, the folders the moves empty, the summary
    // The first four printed lines must equal the "message" members in the same order; the fifth,
    // the summary, has no counterpart among the JSON lines.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i], told.at("logs")[i].at("message"));
    }
    EXPECT_EQ(out.back(), "Dry Run Preview: 2 file(s) simulated");

    const ChildOutput real = box.run({"flatten", arg(box, "src")});
    EXPECT_EQ(real.exitCode, 0);
    out = lines(real.out);
    // One line fewer than the dry run, which opens with its banner.
    ASSERT_EQ(out.size(), 4u) << real.out; // two Moved lines, the sweep line, the summary
    EXPECT_EQ(out.back(), "2 file(s) processed, 0 skipped, 0 error(s)");
    // The child's output is not a terminal here, so no escape character may appear in it.
    EXPECT_EQ(real.out.find('\x1b'), std::string::npos);
}

TEST(CliFlatten, ColourOnlyOnATerminalWithoutNoColor)
{
    if (windowsBuild) {
        GTEST_SKIP() << "needs a pseudo-terminal, which a Windows test cannot read from";
    }
    struct Case {
        bool terminal;
        std::optional<std::string> noColor;
        bool colour;
    };
    // A NO_COLOR that is set but empty counts as not set: the last case expects colour, while the
    // value "1" in the third turns it off. Without a terminal there is no colour even when the
    // variable is absent.
    for (const Case& c : {Case{false, std::nullopt, false}, Case{true, std::nullopt, true},
                          Case{true, std::string("1"), false}, Case{true, std::string(""), true}}) {
        SCOPED_TRACE(testing::Message() << "terminal " << c.terminal << ", NO_COLOR " << c.noColor.value_or("<unset>"));
        Sandbox box;
        lay(box, {{"a/one.txt", "1"}, {"b/two.txt", "2"}});
        const ChildOutput run = box.run({"flatten", arg(box, "src")}, {{"NO_COLOR", c.noColor}}, c.terminal);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("2 file(s) processed, 0 skipped, 0 error(s)"), std::string::npos) << run.out;
        if (c.colour) {
            // Code 32 is green and 0 resets it. The reset comes before the end of the line, so the
            // colour does not run on into what follows.
            EXPECT_NE(run.out.find("\x1b[32mMoved: one.txt\x1b[0m"), std::string::npos) << run.out;
        } else {
            // With a terminal and NO_COLOR=1 this covers the progress line too: it has to be drawn
            // and blanked out without any escape sequence.
            EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
        }
        if (c.terminal) {
            // The progress line was drawn on the terminal and blanked out again before the lines.
            const auto bar = run.out.find("] 0/2");
            ASSERT_NE(bar, std::string::npos) << run.out;
            // "] 0/2" is the progress before the first of the two files is done, so it has to come
            // ahead of the first "Moved: " line in the output.
            EXPECT_LT(bar, run.out.find("Moved: "));
        }
    }
}

// A copy is written where no one sees it and named once whole: through a file that has no name
// yet where the system makes one, else (here with /proc hidden, so such a file could not be
// named) through a temporary name. Either way every copy comes out whole, and nothing else is left.
TEST(CliFlatten, CopiesComeOutWholeWithOrWithoutUnnamedFiles)
{
    if (windowsBuild) {
        GTEST_SKIP() << "files without a name are a Linux feature";
    }
    // The round without hiding comes first, because the skip below leaves the whole test: where
    // /proc cannot be hidden, the ordinary way has been checked by then.
    for (const bool hideProc : {false, true}) {
        SCOPED_TRACE(hideProc ? "no /proc: temporary names" : "files without a name");
        Sandbox box;
        lay(box, sampleTree);
        // launch() only prepares the command, so that the second round can wrap it before
        // runChild() starts it.
        ChildLaunch launch = box.launch({"flatten", arg(box, "src"), "--copy", "--dest", arg(box, "out"), "--json"});
        if (hideProc) {
            // unshare gives the child mount points of its own, kept private so that the empty
            // tmpfs over /proc does not show outside. The shell gets the CLI's path as $0 and its
            // arguments as $@, and exec then runs the CLI in the shell's place. Status 77 marks a
            // mount that failed. The list copies launch.program and so must be built before that
            // is replaced below.
            const std::vector<std::string> hidden = {
                "-m",          "--propagation",
                "private",     "sh",
                "-c",          "mount -t tmpfs none /proc || exit 77; exec \"$0\" \"$@\"",
                launch.program};
            launch.args.insert(launch.args.begin(), hidden.begin(), hidden.end());
            launch.program = "/usr/bin/unshare";
        }
        const ChildOutput run = runChild(launch);
        // unshare itself may fail before the shell starts, which shows as a failing status with
        // nothing on standard output. A flatten whose files fail still prints its JSON, so it is
        // not mistaken for this and reaches the ASSERT below.
        if (run.exitCode == 77 || (hideProc && run.exitCode != 0 && run.out.empty())) {
            GTEST_SKIP() << "cannot hide /proc here (needs root and mount namespaces): " << run.err;
        }
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const Tree expected = {
            {"top.txt", "top"}, {"photo.jpg", "p2"}, {"photo (1).jpg", "p1"}, {"notes.md", "n"}, {"song.mp3", "s"}};
        // The whole listing is compared, so a temporary name left in the destination would show as
        // an extra entry.
        EXPECT_EQ(snapshot(box / "out"), expected);
        // sampleTree lists files alone, so the folders, which a copy leaves in place, are kept out
        // of the comparison.
        EXPECT_EQ(snapshot(box / "src", /*withFolders=*/false), sampleTree);
        // The copies are the run's own to take back.
        EXPECT_EQ(box.run({"undo", "--json"}).exitCode, 0);
        // Undo may remove the destination or leave it empty; a missing folder is taken as an empty
        // tree, so both pass, while a leftover file or subfolder fails.
        EXPECT_EQ(fs::exists(box / "out") ? snapshot(box / "out") : Tree{}, Tree{});
    }
}

} // namespace
} // namespace quillmere::test
