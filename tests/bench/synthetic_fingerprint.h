/*
 * Builds a repeatable greyscale frame of any width and height: ring-shaped sine ridges squashed
 * vertically around a point at half the width and a third of the height, with Gaussian noise,
 * clamped to 0..255.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

struct Geometry {
    std::int32_t width;
    std::int32_t height;
};

// Ridges curving around a core with sensor noise: a histogram spread like a real capture's.
inline std::vector<std::uint8_t> SyntheticFingerprint(Geometry g) {
    // The fixed seed makes every call with the same geometry return the same bytes.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 12.0f);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(g.width) * g.height);
    for (std::int32_t y = 0; y < g.height; ++y) {
        for (std::int32_t x = 0; x < g.width; ++x) {
            const float dx = static_cast<float>(x - g.width / 2);
            const float dy = static_cast<float>(y - g.height / 3);
            const float ridge = std::sin(std::sqrt(dx * dx + 0.6f * dy * dy) * 0.7f);
            // Before noise the level runs from 50 to 190, the ridge's -1 and +1. The noise has a
            // standard deviation of 12, so clamping trims only rare outliers.
            const float level = 120.0f + 70.0f * ridge + noise(random);
            frame[static_cast<std::size_t>(y) * g.width + x] =
                static_cast<std::uint8_t>(std::fmin(255.0f, std::fmax(0.0f, level)));
        }
    }
    return frame;
}
