// `quillmere-cli --version`: the version of project() in CMake, as the built program prints it.

#include "arguments.h"
#include "sandbox.h"

#include <gtest/gtest.h>

namespace quillmere::test {
namespace {

TEST(CliVersion, PrintsTheProjectVersionWhereverItStandsBeforeDoubleDash)
{
    Sandbox box;
    // Only the first element names its type: the list takes its element type from it, and the bare
    // braces that follow convert to that.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"scan", "somewhere", "--version"}, {"flatten", "--version", "x"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ChildOutput run = box.run(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "quillmere-cli " QUILLMERE_PROJECT_VERSION "\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(CliVersion, HelpWinsAndAfterDoubleDashItIsAPath)
{
    using namespace quillmere::cli;
    // std::get throws when parseArguments() gives anything but a Command, so a rejected command
    // line fails the test too.
    const auto commandOf = [](const std::vector<std::string>& args) { return std::get<Command>(parseArguments(args)); };
    EXPECT_TRUE(std::holds_alternative<HelpCommand>(commandOf({"--version", "--help"})));
    const Command scan = commandOf({"scan", "--", "--version"});
    // This has to be an ASSERT: std::get below throws if another alternative is held.
    ASSERT_TRUE(std::holds_alternative<ScanCommand>(scan));
    EXPECT_EQ(std::get<ScanCommand>(scan).source, "--version");
}

TEST(CliVersion, IsInTheUsage)
{
    // The line break right after the option means that nothing else may follow it on its line.
    EXPECT_NE(cli::usageText().find("  quillmere-cli --version\n"), std::string_view::npos);
}

} // namespace
} // namespace quillmere::test
