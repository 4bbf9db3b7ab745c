// The sample size rules on samples of any size up to twice the frame store: a refused sample
// changes nothing; a taken one gives a frame within the store, of no more pixels than the sample
// has bytes, and writes no pixel beyond that frame. The first four input bytes choose the size
// (little-endian, modulo the range); the rest is repeated to fill the sample.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "frame/frame_store.h"
#include "sensor/sample_geometry.h"
#include "tests/fuzz/fuzz_contract.h"

namespace {
constexpr std::uint8_t kUntouched = 0xEE;
constexpr std::size_t kLargestSample = 2 * kFrameCapacity + 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t chosen = 0;
    for (int i = 3; i >= 0; --i) chosen = chosen << 8 | data[i];
    const std::size_t n = chosen % (kLargestSample + 1);
    const std::span<const std::uint8_t> pattern(data + 4, size - 4);

    // One buffer for every run, poisoned past the sample's end, so a read beyond the sample is
    // reported as surely as with a buffer of its own, without a megabyte allocated each run.
    static std::vector<std::uint8_t> buffer(kLargestSample);
    ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.size());
    if (!pattern.empty() && n > 0) {
        std::size_t filled = std::min(n, pattern.size());
        std::memcpy(buffer.data(), pattern.data(), filled);
        while (filled < n) {
            const std::size_t more = std::min(filled, n - filled);
            std::memcpy(buffer.data() + filled, buffer.data(), more);
            filled += more;
        }
    } else {
        std::memset(buffer.data(), 0, n);
    }
    ASAN_POISON_MEMORY_REGION(buffer.data() + n, buffer.size() - n);
    const std::span<const std::uint8_t> sample(buffer.data(), n);

    // Exactly the store's size, so a write past it is a heap overflow the sanitizer reports.
    static std::vector<std::uint8_t> frame(kFrameCapacity);
    std::fill(frame.begin(), frame.end(), kUntouched);
    std::int32_t width = -1;
    std::int32_t height = -2;
    const bool taken = ApplySizeRules(sample, frame.data(), width, height);

    const auto untouchedFrom = [&](std::size_t first) {
        return AllBytesAre(frame.data() + first, frame.size() - first, kUntouched);
    };
    if (!taken) {
        FUZZ_CONTRACT(width == -1 && height == -2);
        FUZZ_CONTRACT(untouchedFrom(0));
        return 0;
    }
    FUZZ_CONTRACT(width >= 0 && height >= 0);
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    FUZZ_CONTRACT(pixels <= kFrameCapacity);
    FUZZ_CONTRACT(pixels <= n);
    FUZZ_CONTRACT(untouchedFrom(pixels));
    return 0;
}
