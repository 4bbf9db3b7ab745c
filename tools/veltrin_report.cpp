// veltrin-report: report data and raw samples to picture files, through the station's own
// decoder, contrast stretch and BMP writer.
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "frame/contrast_stretch.h"
#include "frame/frame_store.h"
#include "import/report_data.h"
#include "sensor/sample_geometry.h"
#include "tools/grey_image_file.h"
#include "tools/report_command_line.h"
#include "ui/texts.h"

namespace fs = std::filesystem;

namespace {
// The largest sample any size rule can take: every second byte of a full frame store.
constexpr std::uintmax_t kLargestSample = 2 * static_cast<std::uintmax_t>(kFrameCapacity) + 1;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

void Refuse(const fs::path& input, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", Utf8(input).c_str(), reason.c_str());
}

bool ReadWholeFile(const fs::path& file, std::uintmax_t size, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size) &&
           in.peek() == std::ifstream::traits_type::eof();
}

// Each reader fills the frame store and its geometry, as capture and import do in the station.
// The caller holds g_frameMutex.
bool LoadSample(const fs::path& input) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(input, error);
    if (error) {
        Refuse(input, "cannot open: " + error.message());
        return false;
    }
    if (size > kLargestSample) {
        Refuse(input, "a sample of " + std::to_string(size) + " bytes is larger than any frame");
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(input, size, bytes)) {
        Refuse(input, "read error");
        return false;
    }
    if (!ApplySizeRules(bytes, g_pFrame, g_nFrameWidth, g_nFrameHeight)) {
        Refuse(input, "no frame shape fits a sample of " + std::to_string(size) + " bytes");
        return false;
    }
    return true;
}

bool LoadReportData(const fs::path& input) {
    std::vector<std::uint8_t> work;
    std::size_t length = 0;
    switch (ReadReportFile(input, work, length)) {
        case ReportFileStatus::Ok:
            DecodeReportData(work.data(), length);
            return true;
        case ReportFileStatus::CannotOpen:
            Refuse(input, "cannot open");
            return false;
        case ReportFileStatus::WrongLength:
            Refuse(input, texts::kNotReportData);
            return false;
        case ReportFileStatus::ReadError:
            Refuse(input, "read error");
            return false;
    }
    return false;
}

class Converter {
  public:
    explicit Converter(const ReportOptions& options) : m_options(options) {
        m_intoFolder =
            options.output && (options.inputs.size() > 1 || fs::is_directory(*options.output));
    }

    bool PrepareOutputFolder() {
        if (!m_intoFolder) return true;
        std::error_code error;
        fs::create_directories(*m_options.output, error);
        if (error) {
            std::fprintf(stderr, "veltrin-report: cannot create the folder %s: %s\n",
                         Utf8(*m_options.output).c_str(), error.message().c_str());
            return false;
        }
        return true;
    }

    bool Convert(const fs::path& input) {
        const fs::path output = OutputFor(input);
        const ImageFormat format = FormatForName(output);
        if (!CanWrite(format)) {
            Refuse(input, "this build cannot write PNG files");
            return false;
        }
        std::error_code ignored;
        if (fs::equivalent(input, output, ignored)) {
            Refuse(input, "the output " + Utf8(output) + " would replace the input");
            return false;
        }
        const fs::path target = fs::weakly_canonical(output, ignored);
        if (m_written.contains(target)) {
            Refuse(input,
                   "the output " + Utf8(output) + " was already written for an earlier input");
            return false;
        }

        std::lock_guard lock(g_frameMutex);
        if (!(m_options.sample ? LoadSample(input) : LoadReportData(input))) return false;
        const std::int32_t width = g_nFrameWidth;
        const std::int32_t height = g_nFrameHeight;
        const std::int32_t total = width * height;
        if (total == 0) {
            Refuse(input, "the frame holds no pixels");
            return false;
        }
        const StretchCuts cuts = m_options.noStretch
                                     ? FindCuts(ComputeHistogram(g_pFrame, total), total)
                                     : StretchFrame(g_pFrame, width, height);
        if (!WriteGreyImage(output, format, g_pFrame, width, height)) {
            Refuse(input, "cannot write " + Utf8(output));
            return false;
        }
        m_written.insert(target);
        std::printf("%s\t%s\t%dx%d\t%d\t%d\n", Utf8(input).c_str(), Utf8(output).c_str(), width,
                    height, cuts.dark, cuts.bright);
        return true;
    }

  private:
    fs::path OutputFor(const fs::path& input) const {
        if (!m_options.output) return fs::path(input).replace_extension(".bmp");
        if (m_intoFolder) return *m_options.output / fs::path(input.stem()).concat(".bmp");
        return *m_options.output;
    }

    const ReportOptions& m_options;
    bool m_intoFolder = false;
    std::set<fs::path> m_written;
};
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<ReportOptions> options = ParseReportCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "veltrin-report: %s\nTry 'veltrin-report --help'.\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(kReportUsage, stdout);
        return 0;
    }
    if (!SetUpFrameStore()) {
        std::fputs("veltrin-report: out of memory\n", stderr);
        return 1;
    }
    Converter converter(*options);
    bool allWritten = converter.PrepareOutputFolder();
    if (allWritten) {
        for (const fs::path& input : options->inputs)
            allWritten = converter.Convert(input) && allWritten;
    }
    ReleaseFrameStore();
    return allWritten ? 0 : 1;
}
