#include "tools/report_command_line.h"

const char* const kReportUsage =
    R"(Usage: veltrin-report [--sample] [--no-stretch] [-o OUT] INPUT...

Decodes Veltrin sensor data into picture files, through the same display step the station
uses: the contrast stretch (2 % of the pixels clipped at the dark end, 15 % at the bright end),
then the station's BMP writer. A BMP file is byte for byte what the station saves for that frame.

Each INPUT is report data (上报数据), decoded by its length alone:
  13,824 bytes  packed 12-bit, 96 x 96
   8,024 bytes  split rows, 68 x 118
   9,856 bytes  columns, 88 x 112
  10,752 bytes  plain 8-bit, 96 x 96 (the last 1,536 bytes are not used)
Any other length is refused with "不是4725/4735的上报数据", without the file being read.

Options:
  --sample      Each INPUT is instead a raw sample's vendor data block, shaped by its size:
                a square, every second byte of a square, or a rectangle (88 x 112 arrives
                column by column and is turned). A size no shape fits (a prime of 5 or more)
                or a frame beyond 524,288 pixels is refused.
  --no-stretch  Write the frame as decoded, without the contrast stretch.
  -o OUT        With one INPUT, the output file; with several, a folder for them (created when
                missing), each named after its input. An existing folder takes outputs with
                one INPUT as well. Without -o each output is written beside its input, named
                after it with the extension .bmp.
  -h, --help    Show this text.

The output's extension picks the format: .png writes an 8-bit grey PNG, .pgm a binary PGM,
anything else BMP. PNG and PGM hold the same pixels in the same orientation as the picture on
screen (frame row 0 at the bottom). A file appears under its name only once it is complete.

For each input written, one line on standard output, fields separated by tabs:
  INPUT  OUTPUT  WIDTHxHEIGHT  DARK-CUT  BRIGHT-CUT
(with --no-stretch the cuts are those the stretch would have used). A refused input gets its
reason on standard error and the other inputs go on.

Exit status: 0 when every input was written, 1 when any was refused or failed, 2 on a usage
error.
)";

std::optional<ReportOptions> ParseReportCommandLine(const std::vector<std::string>& args,
                                                    std::string& error) {
    ReportOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.inputs.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--sample") {
            options.sample = true;
        } else if (arg == "--no-stretch") {
            options.noStretch = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "-o" || arg.starts_with("-o")) {
            if (options.output) {
                error = "-o given more than once";
                return std::nullopt;
            }
            std::string value = arg.substr(2);
            if (value.empty()) {
                if (i + 1 == args.size()) {
                    error = "-o needs an output name";
                    return std::nullopt;
                }
                value = args[++i];
            }
            if (value.empty()) {
                error = "-o needs an output name";
                return std::nullopt;
            }
            options.output = std::filesystem::path(value);
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (!options.help && options.inputs.empty()) {
        error = "no INPUT given";
        return std::nullopt;
    }
    return options;
}
