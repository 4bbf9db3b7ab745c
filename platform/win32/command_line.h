#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/sim_models.h"

// What Veltrin.exe is asked to do:
//   /simulate[:6316|6317|6318]  the simulated module instead of the real services
//   /save-dir:DIR               every shown frame (and the Save image key) saved in DIR
//   /?                          the options in a message box, nothing else
//   FILE                        report data imported once the window is up (or handed to the
//                               running copy)
// The station starts whatever it is given: an argument it cannot use is left out with one
// diagnostic line. Switches are case-insensitive, as Windows programs' are.
struct StationOptions {
    bool simulate = false;
    SimModel model = SimModel::k6316;
    std::optional<std::filesystem::path> saveDir;
    std::optional<std::filesystem::path> reportFile;
    bool showHelp = false;
    std::vector<std::string> diagnostics;  // one line each, with its line end
};

// The arguments after the program name.
StationOptions ParseStationOptions(const std::vector<std::wstring>& arguments);

// The options as /? shows them.
std::string UsageText();
