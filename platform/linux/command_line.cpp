/*
 * Reads the arguments after the program name into StationOptions in one pass, stopping at the
 * first refusal with a message for the operator. Options may come in any order, and a later
 * --simulate or --save-dir overrides an earlier one. Help and version only set flags, so the
 * caller chooses what to do with them and with any other options given alongside. UsageText gives
 * the matching help.
 */
#include "platform/linux/command_line.h"

namespace {
constexpr std::string_view kSimulate = "--simulate";
constexpr std::string_view kSaveDir = "--save-dir";

ParsedCommandLine Refuse(std::string error) {
    return {std::nullopt, std::move(error)};
}
}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args) {
    StationOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == kSimulate) {
            // A bare --simulate picks the 6316 model.
            options.simulatedModel = SimModel::k6316;
        } else if (arg.starts_with(kSimulate) && arg.size() > kSimulate.size() &&
                   arg[kSimulate.size()] == '=') {
            const std::string_view model = arg.substr(kSimulate.size() + 1);
            options.simulatedModel = SimModelFromText(model);
            // An empty result from SimModelFromText means the model text is not recognised, and
            // the whole command line is refused.
            if (!options.simulatedModel) {
                return Refuse("unknown module \"" + std::string(model) +
                              "\" for --simulate: use 6316, 6317 or 6318");
            }
        } else if (arg == kSaveDir || (arg.starts_with(kSaveDir) && arg.size() > kSaveDir.size() &&
                                       arg[kSaveDir.size()] == '=')) {
            std::string_view dir;
            if (arg == kSaveDir) {
                // The following argument is taken as the directory even if it starts with '-', so
                // "--save-dir --help" names a folder called "--help".
                if (i + 1 >= args.size()) return Refuse("--save-dir needs a directory");
                dir = args[++i];
            } else {
                dir = arg.substr(kSaveDir.size() + 1);
            }
            // "--save-dir=" with nothing after the '=' is refused here.
            if (dir.empty()) return Refuse("--save-dir needs a directory");
            options.saveDir = std::filesystem::path(dir);
        } else if (arg.starts_with('-')) {
            return Refuse("unknown argument \"" + std::string(arg) + "\"");
        } else if (options.reportFile) {
            return Refuse("one report file at a time: \"" + std::string(arg) + "\" is a second");
        } else {
            options.reportFile = std::filesystem::path(arg);
        }
    }
    // A successful parse carries an empty error string.
    return {options, {}};
}

std::string UsageText(std::string_view program) {
    return "Usage: " + std::string(program) +
           " [--simulate[=6316|6317|6318]] [--save-dir DIR] [--version] [--help] [FILE]\n"
           "\n"
           "Veltrin fingerprint module test station.\n"
           "\n"
           "  FILE                import this report data file once the window is up; with a\n"
           "                      copy already running, that copy imports it instead\n"
           "  --simulate[=MODEL]  plug a simulated sensor module in about a second after start\n"
           "                      (MODEL 6316, the default, 6317 or 6318)\n"
           "  --save-dir DIR      save every shown frame as a BMP file in DIR\n"
           "  --version           print the version and exit\n"
           "  --help              print this help and exit\n"
           "\n"
           "Keys: Ctrl+O import a report data file, Ctrl+S save image, F1 About, Esc quit.\n"
           "A report data file dropped on the window is imported too.\n";
}
