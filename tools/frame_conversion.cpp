/*
 * Turns one planned input into a picture and reports the outcome. A refusal set by planning, a
 * load failure, an encode failure or a write failure becomes an error line naming the input. A
 * success written to a file becomes a tab-separated line of input, output, size and the two cut
 * levels.
 */
#include "tools/frame_conversion.h"

#include <cstdio>
#include <new>
#include <system_error>

#include "frame/contrast_stretch.h"
#include "frame/replace_file.h"
#include "tools/utf8_path.h"

namespace {
ConversionReport Refused(const PlannedConversion& planned, const std::string& reason) {
    return {false, {}, "veltrin-report: " + Utf8(planned.input) + ": " + reason + "\n"};
}

bool WriteToStdout(const std::vector<std::uint8_t>& picture, std::string& reason) {
    // errno is cleared so that a failure which sets none is reported as EIO rather than as a stale
    // code.
    errno = 0;
    if (std::fwrite(picture.data(), 1, picture.size(), stdout) != picture.size() ||
        std::fflush(stdout) != 0) {
        reason = std::generic_category().message(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

ConversionReport Convert(const PlannedConversion& planned, bool sample, bool noStretch,
                         ConversionBuffers& buffers) {
    if (!planned.refusal.empty()) return Refused(planned, planned.refusal);
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string reason;
    if (!LoadInputFrame(planned.input, sample, planned.inputRegular, buffers, width, height,
                        reason)) {
        return Refused(planned, reason);
    }
    std::uint8_t* frame = buffers.frame.data();
    const std::int32_t total = width * height;
    // With noStretch the frame is left untouched and only the cuts a stretch would use are
    // computed, so the report line shows them either way.
    const StretchCuts cuts = noStretch ? FindCuts(ComputeHistogram(frame, total), total)
                                       : StretchFrame(frame, width, height);
    if (!EncodeGreyImage(planned.format, frame, width, height, buffers.picture)) {
        return Refused(planned, "cannot encode a " + std::to_string(width) + "x" +
                                    std::to_string(height) + " frame");
    }
    if (planned.output.empty()) {
        if (!WriteToStdout(buffers.picture, reason)) {
            return Refused(planned, "cannot write to standard output: " + reason);
        }
        // Standard output carries the picture itself, so no report line is returned.
        return {true, {}, {}};
    }
    std::error_code error;
    const std::span<const std::uint8_t> picture(buffers.picture);
    const bool written = planned.regularOrAbsent
                             ? ReplaceRegularFileContents(planned.output, {picture}, error)
                             : ReplaceFileContents(planned.output, {picture}, error);
    if (!written) {
        return Refused(planned, "cannot write " + Utf8(planned.output) + ": " + error.message());
    }
    char line[64];
    // For example, a 256x360 frame with cuts 12 and 240 gives "\t256x360\t12\t240\n".
    std::snprintf(line, sizeof line, "\t%dx%d\t%d\t%d\n", width, height, cuts.dark, cuts.bright);
    return {true, Utf8(planned.input) + "\t" + Utf8(planned.output) + line, {}};
}
}  // namespace

ConversionReport ConvertInput(const PlannedConversion& planned, bool sample, bool noStretch,
                              ConversionBuffers& buffers) {
    // Any exception from loading, encoding or writing becomes a failure line; bad_alloc is
    // reported as out of memory.
    try {
        return Convert(planned, sample, noStretch, buffers);
    } catch (const std::bad_alloc&) {
        return {false, {}, "veltrin-report: out of memory\n"};
    } catch (...) {
        return {false, {}, "veltrin-report: internal error\n"};
    }
}
