/*
 * Benchmarks the display step, a contrast stretch followed by expansion to RGB pixels, for four
 * frame sizes. The table stretch runs against a version that divides for each pixel, with a bare
 * copy as a baseline. Each display-step benchmark first stretches one copy of the raw frame both
 * ways. It refuses to run when the pixels differ, so the timings compare equal results.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/contrast_stretch.h"
#include "frame/expand_grey.h"
#include "tests/bench/synthetic_fingerprint.h"

namespace {

constexpr Geometry kGeometries[] = {{96, 96}, {68, 118}, {88, 112}, {1024, 512}};

// The rule exactly as written, one single-precision division per pixel.
void StretchDividingEachPixel(std::uint8_t* pixels, std::int32_t total) {
    const StretchCuts cuts = FindCuts(ComputeHistogram(pixels, total), total);
    const auto range = static_cast<float>(cuts.bright - cuts.dark);
    for (std::int32_t i = 0; i < total; ++i) {
        // When bright equals dark, the division gives an infinity or NaN under IEEE floats. The
        // clamps pin infinities to 0 or 255, and isnan maps NaN to 0. The final cast truncates, so
        // 254.9 becomes 254.
        double t = static_cast<double>(static_cast<float>(pixels[i] - cuts.dark) / range);
        if (t > 1.0) t = 1.0;
        if (t < 0.0) t = 0.0;
        double v = t * 255.0;
        if (v > 255.0) v = 255.0;
        if (v < 0.0) v = 0.0;
        pixels[i] = std::isnan(v) ? 0 : static_cast<std::uint8_t>(v);
    }
}

void StretchWithTable(std::uint8_t* pixels, std::int32_t total) {
    // The whole frame is passed as one row of total pixels with height 1, which suffices for a
    // stretch that uses only the pixel count.
    StretchFrame(pixels, total, 1);
}

// Each iteration copies the raw frame in first, as a capture does, so every stretch starts
// from raw pixels; the Memcpy benchmark shows what that copy alone costs.
template <void (*Stretch)(std::uint8_t*, std::int32_t)>
void DisplayStepOf(benchmark::State& state, Geometry g) {
    const std::vector<std::uint8_t> raw = SyntheticFingerprint(g);
    std::vector<std::uint8_t> frame(raw.size());
    const std::int32_t stride = StrideFor(g.width);
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(stride) * g.height);

    std::vector<std::uint8_t> fast = raw;
    std::vector<std::uint8_t> exact = raw;
    StretchWithTable(fast.data(), g.width * g.height);
    StretchDividingEachPixel(exact.data(), g.width * g.height);
    if (fast != exact) {
        state.SkipWithError("the table stretch differs from the per-pixel rule");
        return;
    }

    for (auto _ : state) {
        std::memcpy(frame.data(), raw.data(), raw.size());
        Stretch(frame.data(), g.width * g.height);
        ExpandGreyToRgb(frame.data(), rgb.data(), g.width, g.height, stride);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    // Counted as raw frame bytes per iteration, so throughput compares across geometries of
    // different size.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(raw.size()));
}

void MemcpyOf(benchmark::State& state, Geometry g) {
    const std::vector<std::uint8_t> raw = SyntheticFingerprint(g);
    std::vector<std::uint8_t> frame(raw.size());
    for (auto _ : state) {
        std::memcpy(frame.data(), raw.data(), raw.size());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(raw.size()));
}

std::string Name(const char* step, Geometry g) {
    return std::string(step) + "/" + std::to_string(g.width) + "x" + std::to_string(g.height);
}

// Registration runs during static initialisation, before the main from BENCHMARK_MAIN starts.
// Names follow the form step/widthxheight, for example DisplayStep/96x96.
const bool registered = [] {
    for (const Geometry g : kGeometries) {
        benchmark::RegisterBenchmark(Name("DisplayStep", g).c_str(),
                                     DisplayStepOf<StretchWithTable>, g);
        benchmark::RegisterBenchmark(Name("DisplayStepPerPixelDivision", g).c_str(),
                                     DisplayStepOf<StretchDividingEachPixel>, g);
        benchmark::RegisterBenchmark(Name("Memcpy", g).c_str(), MemcpyOf, g);
    }
    return true;
}();
}  // namespace

BENCHMARK_MAIN();
