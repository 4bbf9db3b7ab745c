#include "tools/sample_refusal.h"

#include "frame/frame_store.h"

namespace {
bool IsPrime(std::uintmax_t n) {
    if (n < 2) return false;
    for (std::uintmax_t d = 2; d <= n / d; ++d) {
        if (n % d == 0) return false;
    }
    return true;
}

std::uintmax_t IntegerSqrt(std::uintmax_t n) {
    std::uintmax_t root = 0;
    while ((root + 1) <= n / (root + 1)) ++root;
    return root;
}

// The frame's pixel count under the first rule that takes the size.
std::uintmax_t PixelsOfShape(std::uintmax_t bytes) {
    const std::uintmax_t root = IntegerSqrt(bytes);
    if (root * root == bytes) return bytes;
    const std::uintmax_t halfRoot = IntegerSqrt(bytes / 2);
    if (halfRoot * halfRoot == bytes / 2) return bytes / 2;
    return bytes;
}
}  // namespace

std::string SampleRefusal(std::uintmax_t bytes) {
    const std::string size = "a sample of " + std::to_string(bytes) + " bytes";
    // Far beyond the store, the shape does not matter (and a prime test would take long).
    if (bytes <= 2 * kFrameCapacity + 1 && IsPrime(bytes)) {
        return size + " fits no frame shape: " + std::to_string(bytes) +
               " is a prime, so it is not a square, not twice a square and not a rectangle of "
               "two whole sides";
    }
    return size + " makes a frame of " + std::to_string(PixelsOfShape(bytes)) +
           " pixels, more than the " + std::to_string(kFrameCapacity) + " the frame store holds";
}
