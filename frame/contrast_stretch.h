#pragma once

#include <array>
#include <cstdint>

using Histogram = std::array<std::uint32_t, 256>;

struct StretchCuts {
    int dark = 255;
    int bright = 0;
};

Histogram ComputeHistogram(const std::uint8_t* pixels, std::int32_t total);
StretchCuts FindCuts(const Histogram& histogram, std::int32_t total);
// Maps the first total bytes in place (threshold when both cuts are equal).
void ApplyStretch(std::uint8_t* pixels, std::int32_t total, StretchCuts cuts);
// Histogram, cuts and mapping of a width x height frame; returns the cuts it used.
StretchCuts StretchFrame(std::uint8_t* pixels, std::int32_t width, std::int32_t height);
