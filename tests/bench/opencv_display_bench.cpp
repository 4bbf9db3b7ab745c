// The display step beside OpenCV doing the same work on the same frame: the histogram
// (calcHist), the search for the two cuts, the mapping through a 256-entry table (LUT) and the
// expansion to 24-bit pixels (cvtColor GRAY2BGR). Both start each round from the raw frame
// and must give the same pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "frame/contrast_stretch.h"
#include "frame/expand_grey.h"
#include "tests/bench/synthetic_fingerprint.h"

namespace {

// Two sizes: a large 1024 x 512 frame and the 96 x 96 sensor frame.
constexpr Geometry kGeometries[] = {{1024, 512}, {96, 96}};

// The shared synthetic fingerprint in a matrix of OpenCV's own.
cv::Mat SyntheticFingerprintMat(Geometry g) {
    const std::vector<std::uint8_t> pixels = SyntheticFingerprint(g);
    // clone copies the pixels into the matrix's own buffer, which is needed because the vector is
    // freed on return. The const_cast only lets the temporary header point at the vector for that
    // copy.
    return cv::Mat(g.height, g.width, CV_8UC1, const_cast<std::uint8_t*>(pixels.data())).clone();
}

// The station's own path: copy, stretch in place by width and height, then expand. The width is
// passed as the stride, which matches the rgb matrix's 3 * cols bytes per row here.
void Station(const cv::Mat& raw, cv::Mat& frame, cv::Mat& rgb) {
    raw.copyTo(frame);
    StretchFrame(frame.data, frame.cols, frame.rows);
    ExpandGreyToRgb(frame.data, rgb.data, frame.cols, frame.rows, frame.cols);
}

// The same cuts from OpenCV's histogram, by the same share rule.
StretchCuts CutsOf(const cv::Mat& hist, std::int32_t total) {
    // calcHist counts in floats, and each bin is cast back to an integer so that FindCuts gets the
    // same counts as ComputeHistogram. This is exact for these sizes: at most 524288 pixels, well
    // under 2^24, the limit up to which floats hold integers exactly.
    Histogram counts{};
    for (int level = 0; level < 256; ++level) {
        counts[static_cast<std::size_t>(level)] = static_cast<std::uint32_t>(hist.at<float>(level));
    }
    return FindCuts(counts, total);
}

void OpenCv(const cv::Mat& raw, cv::Mat& frame, cv::Mat& rgb, cv::Mat& hist, cv::Mat& table) {
    raw.copyTo(frame);
    const int channels[] = {0};
    const int bins[] = {256};
    // The upper bound 256 is exclusive, so each of the 256 bins holds exactly one grey level from
    // 0 to 255.
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::calcHist(&frame, 1, channels, cv::Mat(), hist, 1, bins, ranges);
    const StretchTable map = BuildStretchTable(CutsOf(hist, frame.cols * frame.rows));
    // The stretch table goes into the 1 x 256 single-channel matrix that LUT takes, and LUT then
    // maps the frame in place.
    std::memcpy(table.data, map.data(), map.size());
    cv::LUT(frame, table, frame);
    // GRAY2BGR copies each grey value into all three channels; the order of the channels does not
    // matter, since they are equal.
    cv::cvtColor(frame, rgb, cv::COLOR_GRAY2BGR);
}

void StationDisplayStep(benchmark::State& state, Geometry g) {
    const cv::Mat raw = SyntheticFingerprintMat(g);
    cv::Mat frame(g.height, g.width, CV_8UC1);
    cv::Mat rgb(g.height, g.width, CV_8UC3);
    for (auto _ : state) {
        Station(raw, frame, rgb);
        benchmark::DoNotOptimize(rgb.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * g.width * g.height);
}

void OpenCvDisplayStep(benchmark::State& state, Geometry g) {
    const cv::Mat raw = SyntheticFingerprintMat(g);
    cv::Mat frame(g.height, g.width, CV_8UC1);
    cv::Mat rgb(g.height, g.width, CV_8UC3);
    cv::Mat hist;
    cv::Mat table(1, 256, CV_8UC1);

    cv::Mat stationFrame(g.height, g.width, CV_8UC1);
    cv::Mat stationRgb(g.height, g.width, CV_8UC3);
    Station(raw, stationFrame, stationRgb);
    OpenCv(raw, frame, rgb, hist, table);
    // NORM_INF is the largest absolute difference, so a single differing byte skips the benchmark.
    if (cv::norm(rgb, stationRgb, cv::NORM_INF) != 0) {
        state.SkipWithError("OpenCV's pixels differ from the station's");
        return;
    }
    for (auto _ : state) {
        OpenCv(raw, frame, rgb, hist, table);
        benchmark::DoNotOptimize(rgb.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * g.width * g.height);
}

void StationHistogram(benchmark::State& state, Geometry g) {
    const cv::Mat raw = SyntheticFingerprintMat(g);
    for (auto _ : state) {
        // Only the counting is timed here, without copy, cuts or mapping, so the two histogram
        // methods compare directly.
        Histogram histogram = ComputeHistogram(raw.data, g.width * g.height);
        benchmark::DoNotOptimize(histogram.data());
    }
    state.SetItemsProcessed(state.iterations() * g.width * g.height);
}

void OpenCvHistogram(benchmark::State& state, Geometry g) {
    const cv::Mat raw = SyntheticFingerprintMat(g);
    const int channels[] = {0};
    const int bins[] = {256};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::Mat hist;
    for (auto _ : state) {
        cv::calcHist(&raw, 1, channels, cv::Mat(), hist, 1, bins, ranges);
        benchmark::DoNotOptimize(hist.data);
    }
    state.SetItemsProcessed(state.iterations() * g.width * g.height);
}

std::string Name(const char* step, Geometry g) {
    return std::string(step) + "/" + std::to_string(g.width) + "x" + std::to_string(g.height);
}

const bool registered = [] {
    // One thread for OpenCV too: the station's display step runs on one thread.
    cv::setNumThreads(0);
    for (const Geometry g : kGeometries) {
        benchmark::RegisterBenchmark(Name("Station", g).c_str(), StationDisplayStep, g);
        benchmark::RegisterBenchmark(Name("OpenCV", g).c_str(), OpenCvDisplayStep, g);
        benchmark::RegisterBenchmark(Name("StationHistogram", g).c_str(), StationHistogram, g);
        benchmark::RegisterBenchmark(Name("OpenCVHistogram", g).c_str(), OpenCvHistogram, g);
    }
    return true;
}();
}  // namespace

BENCHMARK_MAIN();
