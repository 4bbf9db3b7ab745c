// Figures of the running station, measured on real processes on Qt's offscreen platform:
// start to first paint, the live frame rate with the simulated module against the pace its
// capture time and the loop's 300 ms pause allow, and the peak resident memory.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <vector>

#include "station_process.h"

namespace {
using namespace std::chrono_literals;

const std::filesystem::path kVeltrin = VELTRIN_EXE;
constexpr double kReenumerationPauseMs = 300;
constexpr double kSimulatedCaptureMs = 120;  // the simulated module's capture time

class RuntimeDir {
  public:
    RuntimeDir() {
        char pattern[] = "/tmp/veltrin-bench-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~RuntimeDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

void StartToFirstPaint(benchmark::State& state) {
    RuntimeDir dir;
    for (auto _ : state) {
        StationProcess station(kVeltrin, {}, dir.Path());
        const auto painted = station.WaitForTrace("first-paint", 20s);
        if (!painted) {
            state.SkipWithError("no first paint");
            return;
        }
        state.SetIterationTime((*painted - station.StartedAt()) / 1000.0);
        station.Signal(SIGTERM);
        station.WaitForExit(20s);
    }
}
BENCHMARK(StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Frames counted from the second live picture on, so the plug-in and the first open are out.
void LiveFrameRate(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    RuntimeDir dir;
    for (auto _ : state) {
        StationProcess station(kVeltrin, {"--simulate"}, dir.Path());
        std::vector<double> shown;
        // The white frame store, the first live frame, then the timed ones.
        while (static_cast<int>(shown.size()) < frames + 3) {
            const auto at = station.WaitForTrace("picture", 20s);
            if (!at) {
                state.SkipWithError("the live picture stopped");
                return;
            }
            shown.push_back(*at);
        }
        const double seconds = (shown.back() - shown[2]) / 1000.0;
        state.SetIterationTime(seconds);
        station.Signal(SIGTERM);
        station.WaitForExit(20s);
        const double fps = frames / seconds;
        const double expected = 1000.0 / (kReenumerationPauseMs + kSimulatedCaptureMs);
        state.counters["fps"] = fps;
        state.counters["expected_fps"] = expected;
        state.counters["fps_vs_expected_pct"] = 100.0 * (fps - expected) / expected;
        state.counters["peak_rss_MiB"] = station.PeakResidentKb() / 1024.0;
    }
}
BENCHMARK(LiveFrameRate)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
