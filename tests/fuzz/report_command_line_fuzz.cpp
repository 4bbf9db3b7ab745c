// The converter's command line parser on any arguments: a refusal says why; an accepted line
// names no more inputs than it has arguments, and an output only when one is named.
#include <optional>
#include <string>
#include <vector>

#include "tests/fuzz/argument_list.h"
#include "tests/fuzz/fuzz_contract.h"
#include "tools/report_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = ArgumentsFrom(data, size);
    std::string error;
    const std::optional<ReportOptions> options = ParseReportCommandLine(args, error);
    if (!options) {
        FUZZ_CONTRACT(!error.empty());
        return 0;
    }
    FUZZ_CONTRACT(options->inputs.size() <= args.size());
    if (options->output) FUZZ_CONTRACT(!options->output->empty());
    return 0;
}
