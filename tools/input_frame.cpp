#include "tools/input_frame.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "frame/frame_store.h"
#include "import/report_data.h"
#include "sensor/sample_geometry.h"
#include "tools/sample_refusal.h"
#include "ui/texts.h"

namespace fs = std::filesystem;

namespace {
// The largest sample any size rule can take: every second byte of a full frame store.
constexpr std::uintmax_t kLargestSample = 2 * static_cast<std::uintmax_t>(kFrameCapacity) + 1;
// The longest report data layout, the packed 12-bit one.
constexpr std::uintmax_t kLargestReportLength = 13824;

std::string SystemReason(int error) {
    return std::generic_category().message(error != 0 ? error : EIO);
}

// The length decides before anything is read, so only a regular file is measured and opened:
// a FIFO or device could block, or never end.
bool MeasureRegularFile(const fs::path& input, std::uintmax_t& size, std::string& reason) {
    std::error_code error;
    size = fs::file_size(input, error);
    if (error == std::errc::not_supported) {
        reason = "cannot read: not a regular file (a device, FIFO or socket has no length)";
        return false;
    }
    if (error) {
        reason = "cannot read: " + error.message();
        return false;
    }
    return true;
}

// Reads up to `most` bytes; `size` is how many the file gave.
bool ReadUpTo(const fs::path& input, std::uintmax_t most, std::vector<std::uint8_t>& bytes,
              std::uintmax_t& size, std::string& reason) {
    errno = 0;
    // Unbuffered: the file is read in one call, with no buffer to allocate per file.
    std::ifstream in;
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(input, std::ios::binary);
    if (!in) {
        reason = "cannot read: " + SystemReason(errno);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(most));
    errno = 0;
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(most));
    if (in.bad()) {
        reason = "cannot read: " + SystemReason(errno);
        return false;
    }
    size = static_cast<std::uintmax_t>(in.gcount());
    return true;
}

std::string LengthRefusal(std::uintmax_t size) {
    return std::string(texts::kNotReportData) + ": the file holds " + std::to_string(size) +
           " bytes; report data is 13824, 8024, 9856 or 10752 bytes";
}
}  // namespace

bool LoadInputFrame(const fs::path& input, bool sample, bool knownRegular,
                    ConversionBuffers& buffers, std::int32_t& width, std::int32_t& height,
                    std::string& reason) {
    const std::uintmax_t largest = sample ? kLargestSample : kLargestReportLength;
    std::uintmax_t size = 0;
    if (knownRegular) {
        if (!ReadUpTo(input, largest + 1, buffers.file, size, reason)) return false;
        // Longer than anything accepted: only the refusal needs the whole length.
        if (size > largest && !MeasureRegularFile(input, size, reason)) return false;
    } else {
        if (!MeasureRegularFile(input, size, reason)) return false;
        const bool acceptable = sample ? size <= largest : IsReportDataLength(size);
        if (acceptable) {
            std::uintmax_t got = 0;
            if (!ReadUpTo(input, size, buffers.file, got, reason)) return false;
            if (got != size) {
                reason = "cannot read: the file became shorter while it was read";
                return false;
            }
        }
    }
    if (sample) {
        buffers.frame.resize(kFrameCapacity);
        if (size > largest ||
            !ApplySizeRules(std::span(buffers.file.data(), static_cast<std::size_t>(size)),
                            buffers.frame.data(), width, height)) {
            reason = SampleRefusal(size);
            return false;
        }
    } else {
        if (!IsReportDataLength(size)) {
            reason = LengthRefusal(size);
            return false;
        }
        buffers.frame.resize(kLargestReportFrame);
        DecodeReportFrame(buffers.file.data(), static_cast<std::size_t>(size), buffers.frame.data(),
                          width, height);
    }
    if (width == 0 || height == 0) {
        reason = "the frame holds no pixels";
        return false;
    }
    return true;
}
