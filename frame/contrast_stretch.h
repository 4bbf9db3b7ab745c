#pragma once

#include <array>
#include <cstdint>

using Histogram = std::array<std::uint32_t, 256>;

struct StretchCuts {
    int dark = 255;
    int bright = 0;
};

using StretchTable = std::array<std::uint8_t, 256>;

Histogram ComputeHistogram(const std::uint8_t* pixels, std::int32_t total);
StretchCuts FindCuts(const Histogram& histogram, std::int32_t total);
// The stretched value of one grey level under the single-precision rule; range is
// bright - dark as a float.
std::uint8_t StretchLevel(int level, int dark, float range);
// StretchLevel for every level: the mapping ApplyStretch uses.
StretchTable BuildStretchTable(StretchCuts cuts);
// Maps the first total bytes in place (threshold when both cuts are equal).
void ApplyStretch(std::uint8_t* pixels, std::int32_t total, StretchCuts cuts);
// Histogram, cuts and mapping of a width x height frame; returns the cuts it used.
StretchCuts StretchFrame(std::uint8_t* pixels, std::int32_t width, std::int32_t height);
