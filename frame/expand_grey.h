#pragma once

#include <cstdint>
#include <vector>

// Width rounded up to a multiple of 4 pixels.
std::uint16_t StrideFor(std::int32_t width);
// Grey bytes to 24-bit pixels in rows of stride pixels, the row tails black.
void ExpandGreyToRgb(const std::uint8_t* grey, std::uint8_t* rgb, std::int32_t width,
                     std::int32_t height, std::int32_t stride);
// The expanded frame in a buffer of its own (stride x height x 3 bytes).
std::vector<std::uint8_t> ExpandFrame(const std::uint8_t* grey, std::int32_t width,
                                      std::int32_t height);
