// The station's command line parser on any arguments: a refusal says why and gives no options;
// an accepted line has no error, a model only of the three, and a save folder only when named.
#include <string_view>
#include <vector>

#include "platform/linux/command_line.h"
#include "tests/fuzz/argument_list.h"
#include "tests/fuzz/fuzz_contract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = ArgumentsFrom(data, size);
    const std::vector<std::string_view> views(args.begin(), args.end());
    const ParsedCommandLine parsed = ParseCommandLine(views);
    if (!parsed.options) {
        FUZZ_CONTRACT(!parsed.error.empty());
        return 0;
    }
    FUZZ_CONTRACT(parsed.error.empty());
    const StationOptions& options = *parsed.options;
    if (options.simulatedModel) {
        const SimModel model = *options.simulatedModel;
        FUZZ_CONTRACT(model == SimModel::k6316 || model == SimModel::k6317 ||
                      model == SimModel::k6318);
    }
    if (options.saveDir) FUZZ_CONTRACT(!options.saveDir->empty());
    return 0;
}
