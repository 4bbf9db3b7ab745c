/*
 * Checks the station's command-line parser on lists that hold only the arguments, with no program
 * name in front. Each accepted form is checked for the model, save folder and flags it yields, and
 * each refusal for its exact message.
 */
#include <gtest/gtest.h>
#include <vector>

#include "platform/linux/command_line.h"

namespace {
ParsedCommandLine Parse(std::vector<std::string_view> args) {
    return ParseCommandLine(args);
}

TEST(CommandLine, AcceptsTheDocumentedOptions) {
    struct Case {
        std::vector<std::string_view> args;
        std::optional<SimModel> product;
        std::optional<std::filesystem::path> saveDir;
        bool version, help;
    };
    // A bare --simulate means 6316. --save-dir takes its folder either as the next argument or
    // after =, and -h is the same as --help.
    const std::vector<Case> cases{
        {{}, std::nullopt, std::nullopt, false, false},
        {{"--simulate"}, SimModel::k6316, std::nullopt, false, false},
        {{"--simulate=6317"}, SimModel::k6317, std::nullopt, false, false},
        {{"--simulate=6318", "--save-dir", "/tmp/frames"},
         SimModel::k6318,
         "/tmp/frames",
         false,
         false},
        {{"--save-dir=out"}, std::nullopt, "out", false, false},
        {{"--version"}, std::nullopt, std::nullopt, true, false},
        {{"--help"}, std::nullopt, std::nullopt, false, true},
        {{"-h"}, std::nullopt, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = Parse(c.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->simulatedModel, c.product);
        EXPECT_EQ(parsed.options->saveDir, c.saveDir);
        EXPECT_EQ(parsed.options->version, c.version);
        EXPECT_EQ(parsed.options->help, c.help);
    }
}

TEST(CommandLine, RefusesWithAReason) {
    // An empty model is quoted as "". --save-dir with no value, whether at the end or after =,
    // gets one message. --simulated is not a prefix match of --simulate. One bare argument is
    // taken as the report file; only a second one is refused.
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases{
        {{"--simulate=6319"}, "unknown module \"6319\" for --simulate: use 6316, 6317 or 6318"},
        {{"--simulate="}, "unknown module \"\" for --simulate: use 6316, 6317 or 6318"},
        {{"--save-dir"}, "--save-dir needs a directory"},
        {{"--save-dir="}, "--save-dir needs a directory"},
        {{"--simulated"}, "unknown argument \"--simulated\""},
        {{"-x"}, "unknown argument \"-x\""},
        {{"a.bin", "b.bin"}, "one report file at a time: \"b.bin\" is a second"},
    };
    for (const auto& [args, error] : cases) {
        const ParsedCommandLine parsed = Parse(args);
        EXPECT_FALSE(parsed.options) << args.front();
        EXPECT_EQ(parsed.error, error);
    }
}
}  // namespace
