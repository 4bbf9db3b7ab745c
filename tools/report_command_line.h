#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ReportOptions {
    bool sample = false;     // inputs are raw samples shaped by the size rules
    bool noStretch = false;  // write the frame as decoded
    bool help = false;
    std::optional<std::filesystem::path> output;  // -o
    std::vector<std::filesystem::path> inputs;
};

// Parses the arguments after the program name. Options and inputs may come in any order; "--"
// ends the options. On a usage error returns nothing and says why in error.
std::optional<ReportOptions> ParseReportCommandLine(const std::vector<std::string>& args,
                                                    std::string& error);

extern const char* const kReportUsage;
