/*
 * Picks a frame's shape from the sample's byte count n. It tries, in order, a square of n, then a
 * square of n / 2 filled from every second byte. Failing both, the height is the smallest divisor
 * of n at or above the truncated root, and the width is n divided by it.
 */
#include "sensor/sample_geometry.h"

#include <cmath>
#include <cstring>

#include "frame/frame_store.h"

namespace {
std::int32_t TruncatedSqrt(std::int32_t n) {
    return static_cast<std::int32_t>(std::sqrt(static_cast<double>(n)));
}

bool FitsFrameStore(std::int64_t pixels) {
    return pixels <= static_cast<std::int64_t>(kFrameCapacity);
}
}  // namespace

bool ApplySizeRules(std::span<const std::uint8_t> data, std::uint8_t* frame, std::int32_t& width,
                    std::int32_t& height) {
    if (data.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    const auto n = static_cast<std::int32_t>(data.size());
    const std::int32_t s = TruncatedSqrt(n);
    const std::int32_t half = n / 2;
    const std::int32_t h = TruncatedSqrt(half);

    if (s * s == n) {
        if (!FitsFrameStore(n)) return false;
        width = height = s;
        if (n > 0) std::memcpy(frame, data.data(), static_cast<std::size_t>(n));
        return true;
    }
    if (h * h == half) {
        if (!FitsFrameStore(half)) return false;
        width = height = h;
        for (std::int32_t i = 0; i < half; ++i) frame[i] = data[static_cast<std::size_t>(2 * i)];
        return true;
    }
    // Checked before the divisor search, which for a large prime would take billions of steps.
    if (!FitsFrameStore(n)) return false;
    // Example: n = 9856 gives s = 99, and it is neither a square nor twice a square. Counting up
    // from 99, the first divisor is 112, so height is 112 and width is 88: the transposed layout
    // below. If the first divisor is n itself, n is prime and is refused.
    std::int32_t d = s;
    while (n % d != 0) ++d;
    if (d == n) return false;
    height = d;
    width = n / d;
    if (width == 88 && height == 112) {
        // The sensor delivers this layout as 88 runs of 112 bytes, one per frame column.
        for (std::int32_t j = 0; j < 112; ++j) {
            for (std::int32_t k = 0; k < 88; ++k) frame[j * 88 + k] = data[k * 112 + j];
        }
    } else {
        std::memcpy(frame, data.data(), static_cast<std::size_t>(n));
    }
    return true;
}
