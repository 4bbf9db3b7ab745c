#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sim/sim_models.h"

// What Veltrin.exe is asked to do. With /simulate the station uses the simulated module
// (model 6316, or the one named by /simulate:6316|6317|6318) instead of the real services.
struct StationOptions {
    bool simulate = false;
    SimModel model = SimModel::k6316;
};

// The arguments after the program name. None (and a message in error) for an argument the
// station does not know; switches are case-insensitive, as Windows programs' are.
std::optional<StationOptions> ParseStationOptions(const std::vector<std::wstring>& arguments,
                                                  std::string& error);
