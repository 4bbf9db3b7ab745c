#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/grey_image_file.h"
#include "tools/report_command_line.h"

struct PlannedConversion {
    std::filesystem::path input;
    std::filesystem::path output;  // empty: standard output
    ImageFormat format = ImageFormat::Bmp;
    std::string refusal;  // when set, the input is not converted, for this reason
    // The input folder's listing showed a regular file under the input's name.
    bool inputRegular = false;
    // The output folder's listing showed a regular file or nothing under the output's name.
    bool regularOrAbsent = false;
};

struct OutputPlan {
    std::vector<PlannedConversion> conversions;  // in input order
    std::optional<std::filesystem::path> folderToCreate;
    std::vector<std::filesystem::path> outputFolders;  // each once, as the system names it
};

// Decides every output's name and format before anything is written, and refuses each output
// that would replace any input or that an earlier input already names. Paths are compared
// absolute and normalised, folders and links resolved, so "a.bmp", "./a.bmp" and "/dir/a.bmp"
// are one file. On a usage error (an -o name without a known extension, a format that
// contradicts it, a format this build cannot write) returns nothing and says why in error.
std::optional<OutputPlan> PlanOutputs(const ReportOptions& options, std::string& error);
