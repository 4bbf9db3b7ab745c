// veltrin-report: report data and raw samples to picture files, through the station's own
// decoder, contrast stretch and BMP writer.
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "frame/temporary_files.h"
#include "tools/binary_stdout.h"
#include "tools/frame_conversion.h"
#include "tools/ordered_batch.h"
#include "tools/output_plan.h"
#include "tools/report_command_line.h"
#include "tools/utf8_path.h"

namespace fs = std::filesystem;

namespace {
int UsageError(const std::string& error) {
    // Every usage error prints the reason and then the help hint. Status 2 separates these errors
    // from conversion failures.
    std::fprintf(stderr, "veltrin-report: %s\nTry 'veltrin-report --help'.\n", error.c_str());
    return 2;
}

// The folder for the outputs, when one is named, and the temporary files an interrupted run
// left in each folder about to be written.
bool PrepareOutputFolders(const OutputPlan& plan) {
    // Set only in folder mode. create_directories reports no error when the folder already exists.
    if (plan.folderToCreate) {
        std::error_code error;
        fs::create_directories(*plan.folderToCreate, error);
        if (error) {
            std::fprintf(stderr, "veltrin-report: cannot create the folder %s: %s\n",
                         Utf8(*plan.folderToCreate).c_str(), error.message().c_str());
            return false;
        }
    }
    // Runs after the folder is created, once for each distinct output folder.
    for (const fs::path& folder : plan.outputFolders) RemoveStaleTemporaries(folder);
    return true;
}

unsigned JobsFor(const ReportOptions& options) {
    if (options.jobs != 0) return options.jobs;
    // hardware_concurrency may return 0 when it cannot tell; one thread is used then.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores != 0 ? cores : 1;
}

int Run(const std::vector<std::string>& args) {
    std::string error;
    const std::optional<ReportOptions> options = ParseReportCommandLine(args, error);
    if (!options) return UsageError(error);
    if (options->help) {
        std::fputs(kReportUsage, stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(kReportVersion, stdout);
        return 0;
    }
    const std::optional<OutputPlan> plan = PlanOutputs(*options, error);
    if (!plan) return UsageError(error);
    // A planning error counts as usage (2); a folder that cannot be created counts as a failure
    // (1).
    if (!PrepareOutputFolders(*plan)) return 1;
    // The switch comes before any picture byte reaches standard output.
    if (options->OutputToStdout() && !SetStdoutBinary()) {
        std::fputs("veltrin-report: cannot switch standard output to binary\n", stderr);
        return 1;
    }

    // Called from worker threads. The plan and options are shared read-only, and only the buffers
    // are per thread.
    const auto convert = [&](std::size_t i, ConversionBuffers& buffers) {
        return ConvertInput(plan->conversions[i], options->sample, options->noStretch, buffers);
    };
    // Runs only on the calling thread in input order, so the report lines keep the order of the
    // inputs.
    const auto print = [](std::size_t, const ConversionReport& report) {
        std::fputs(report.out.c_str(), stdout);
        std::fputs(report.err.c_str(), stderr);
    };
    const bool allWritten =
        RunOrderedBatch(plan->conversions.size(), JobsFor(*options), convert, print);
    return allWritten ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    try {
        // The program name is dropped; Run sees only the arguments after it.
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& failure) {
        // Any std::exception that escapes Run is reported in one line and ends with status 1.
        std::fprintf(stderr, "veltrin-report: %s\n", failure.what());
        return 1;
    }
}
