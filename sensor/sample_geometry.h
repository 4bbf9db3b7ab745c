#pragma once

#include <cstdint>
#include <span>

// Shapes a raw sample's vendor data block into a frame by its size alone: full square, half
// square (every second byte), or rectangle (88 x 112 arrives as 88 runs of 112 and is
// transposed). A size that fits no rule (a prime of 5 or more), or a frame larger than the
// frame store, is refused and leaves frame, width and height untouched.
bool ApplySizeRules(std::span<const std::uint8_t> data, std::uint8_t* frame, std::int32_t& width,
                    std::int32_t& height);
