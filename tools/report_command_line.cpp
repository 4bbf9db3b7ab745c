/*
 * Parses the arguments into ReportOptions in one left-to-right pass. ValueOf recognises an
 * option's three spellings and moves i past a value that is given as the next argument. Bare
 * words, a lone "-" and everything after "--" become inputs. Help and version return before the
 * checks that need inputs.
 */
#include "tools/report_command_line.h"

#include <charconv>
#include <string_view>

namespace {
// The most threads -j asks for: far more than any machine the station runs on has cores.
constexpr unsigned kMostJobs = 256;

// An option's value: glued to a short option ("-fpng"), after '=' for a long one
// ("--format=png"), or the next argument. Nothing when the option is another one.
std::optional<std::string> ValueOf(const std::vector<std::string>& args, std::size_t& i,
                                   std::string_view shortName, std::string_view longName,
                                   bool& missing) {
    const std::string& arg = args[i];
    missing = false;
    std::string value;
    if (arg == shortName || arg == longName) {
        // An exact option given as the last argument has no value and is reported as missing.
        if (i + 1 == args.size()) {
            missing = true;
            return std::string();
        }
        // The next argument is taken even when it starts with '-', so "-o -" gives "-".
        value = args[++i];
    } else if (arg.starts_with(shortName) && !arg.starts_with("--")) {
        // "-fpng" gives "png".
        value = arg.substr(shortName.size());
    } else if (arg.starts_with(std::string(longName) + "=")) {
        value = arg.substr(longName.size() + 1);
    } else {
        return std::nullopt;
    }
    // "--format=" and a glued "-f" with nothing after it match the option but count as missing.
    missing = value.empty();
    return value;
}

bool ParseJobs(const std::string& text, unsigned& jobs) {
    const char* end = text.data() + text.size();
    // from_chars accepts no sign or leading space. "8x" fails the end check, "0" fails the range
    // check, and a value too large for unsigned fails with result_out_of_range.
    const auto [last, error] = std::from_chars(text.data(), end, jobs);
    return error == std::errc() && last == end && jobs >= 1 && jobs <= kMostJobs;
}
}  // namespace

std::optional<ReportOptions> ParseReportCommandLine(const std::vector<std::string>& args,
                                                    std::string& error) {
    ReportOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool missing = false;
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.inputs.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--sample") {
            options.sample = true;
        } else if (arg == "--no-stretch") {
            options.noStretch = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (const auto output = ValueOf(args, i, "-o", "--output", missing)) {
            if (missing) {
                error = "-o needs an output name";
                return std::nullopt;
            }
            if (options.output) {
                error = "-o given more than once";
                return std::nullopt;
            }
            options.output = std::filesystem::path(*output);
        } else if (const auto format = ValueOf(args, i, "-f", "--format", missing)) {
            // A repeated -f or -j is accepted and the last value wins. A repeated -o is refused.
            options.format = FormatNamed(*format);
            if (missing || !options.format) {
                error = "--format takes bmp, png or pgm";
                return std::nullopt;
            }
        } else if (const auto jobs = ValueOf(args, i, "-j", "--jobs", missing)) {
            if (missing || !ParseJobs(*jobs, options.jobs)) {
                error = "-j takes a number of threads from 1 to " + std::to_string(kMostJobs);
                return std::nullopt;
            }
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // With help or version given, inputs and output are not checked at all.
    if (options.help || options.version) return options;
    if (options.inputs.empty()) {
        error = "no INPUT given";
        return std::nullopt;
    }
    if (options.OutputToStdout() && options.inputs.size() > 1) {
        error = "-o - writes one picture to standard output: give one INPUT";
        return std::nullopt;
    }
    return options;
}
