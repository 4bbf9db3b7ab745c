#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// veltrin [--simulate[=6316|6317|6318]] [--save-dir DIR] [--version] [--help]
struct StationOptions {
    std::optional<std::uint16_t> simulatedProduct;  // USB product id of the simulated module
    std::optional<std::filesystem::path> saveDir;   // switches saving on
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
