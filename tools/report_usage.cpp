/*
 * Holds the two texts the tool prints for --help and --version. Both are constants written to
 * standard output unchanged, and neither is read by the parser, so the sizes, limits, defaults and
 * exit statuses they describe must be kept in step with the code that implements them.
 */
#include "tools/report_command_line.h"

// Adjacent string literals join at compile time, so VELTRIN_VERSION has to expand to a string
// literal.
const char* const kReportVersion = "veltrin-report " VELTRIN_VERSION "\n";

// A raw string literal, printed verbatim: its line breaks, spacing and quoted refusal message
// reach the reader byte for byte. It mentions options and rules enforced elsewhere, such as the -j
// range checked in the parser and the exit statuses returned by Run, so a change to that behaviour
// needs a matching change here. It contains no printf-style formatting, so a percent sign prints
// as written.
const char* const kReportUsage =
    R"(Usage: veltrin-report [--sample] [--no-stretch] [-f FORMAT] [-j N] [-o OUT] INPUT...

Decodes Veltrin sensor data into picture files, through the same display step the station
uses: the contrast stretch (2 % of the pixels clipped at the dark end, 15 % at the bright end),
then the station's BMP writer. A BMP file is byte for byte what the station saves for that frame.

Each INPUT is report data (上报数据), decoded by its length alone:
  13,824 bytes  packed 12-bit, 96 x 96
   8,024 bytes  split rows, 68 x 118
   9,856 bytes  columns, 88 x 112
  10,752 bytes  plain 8-bit, 96 x 96 (the last 1,536 bytes are not used)
Any other length is refused with "不是4725/4735的上报数据"; no more of a file is read than
the longest layout.

Options:
  --sample      Each INPUT is instead a raw sample's vendor data block, shaped by its size:
                a square, every second byte of a square, or a rectangle (88 x 112 arrives
                column by column and is turned). A size no shape fits (a prime of 5 or more)
                or a frame beyond 524,288 pixels is refused.
  --no-stretch  Write the frame as decoded, without the contrast stretch.
  -f, --format FORMAT
                bmp (the default), png or pgm: the format of outputs named after their
                inputs (in a folder, or beside each input), of -o - and of an -o that
                names a device or FIFO.
  -j, --jobs N  Convert on N threads (default: one per processor core). Outputs and their
                lines on standard output keep the order of the inputs.
  -o OUT        With one INPUT, the output file, whose extension (.bmp, .png or .pgm) picks
                the format; with several, a folder for them (created when missing), each
                named after its input. An existing folder takes outputs with one INPUT as
                well. -o - writes the one INPUT's picture to standard output. Without -o each
                output is written beside its input, named after it.
  -h, --help    Show this text.
  --version     Show the version.

The station's BMP keeps the file-size field of its header 0, as the station writes it. Some
readers (ImageMagick among them) refuse such a file: for other tools, write PNG. PNG and PGM
hold the same pixels in the same orientation as the picture on screen (frame row 0 at the
bottom).

Outputs are decided before anything is written: an output that would replace an input, or
that an earlier input already names, is refused. A file appears under its name only once it is
complete; an output that names a symbolic link replaces the file the link points to, and one
that names a device or FIFO is written through. Temporary files of an interrupted run
(.veltrin-*.tmp) are removed from an output folder the next time it is written.

For each input written, one line on standard output, fields separated by tabs:
  INPUT  OUTPUT  WIDTHxHEIGHT  DARK-CUT  BRIGHT-CUT
(with --no-stretch the cuts are those the stretch would have used; none with -o -). A refused
input gets one line on standard error, "veltrin-report: INPUT: reason", and the other inputs
go on.

Exit status: 0 when every input was written, 1 when any was refused or failed, 2 on a usage
error.
)";
