#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/grey_image_file.h"

struct ReportOptions {
    bool sample = false;     // inputs are raw samples shaped by the size rules
    bool noStretch = false;  // write the frame as decoded
    bool help = false;
    bool version = false;
    std::optional<ImageFormat> format;            // -f, --format
    std::optional<std::filesystem::path> output;  // -o; "-" is standard output
    unsigned jobs = 0;                            // -j; 0: one per processor core
    std::vector<std::filesystem::path> inputs;

    bool OutputToStdout() const { return output && output->u8string() == u8"-"; }
};

// Parses the arguments after the program name. Options and inputs may come in any order; "--"
// ends the options. On a usage error returns nothing and says why in error.
std::optional<ReportOptions> ParseReportCommandLine(const std::vector<std::string>& args,
                                                    std::string& error);

extern const char* const kReportUsage;
extern const char* const kReportVersion;
