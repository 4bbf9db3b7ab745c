#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/sim/sim_models.h"

// veltrin [--simulate[=6316|6317|6318]] [--save-dir DIR] [--version] [--help] [FILE]
struct StationOptions {
    std::optional<SimModel> simulatedModel;        // plug a simulated module of this model
    std::optional<std::filesystem::path> saveDir;  // switches saving on
    // A report data file, imported once the window is up.
    std::optional<std::filesystem::path> reportFile;
    bool version = false;
    bool help = false;
};

struct ParsedCommandLine {
    std::optional<StationOptions> options;  // empty when the command line is refused
    std::string error;                      // why, for the operator
};

// args: the arguments after the program name.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string UsageText(std::string_view program);
