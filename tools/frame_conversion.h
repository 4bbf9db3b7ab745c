#pragma once

#include <string>

#include "tools/input_frame.h"
#include "tools/output_plan.h"

struct ConversionReport {
    bool written = false;
    std::string out;  // the line for standard output
    std::string err;  // the line for standard error
};

// Loads one input, stretches it as the display step does (unless `noStretch`) and writes its
// picture. Never throws; touches no global, so threads can convert at once.
ConversionReport ConvertInput(const PlannedConversion& planned, bool sample, bool noStretch,
                              ConversionBuffers& buffers);
