// One turn of the capture loop against the simulated module with 100 other present devices:
// capture, close, pause, presence scan, lookup, reopen, display step. The pause goes through a
// clock that does not sleep and the display step does nothing, so what is left beyond the
// capture call itself is the station's own cost of a turn ("overhead_us").
#include <benchmark/benchmark.h>

#include <chrono>

#include "frame/frame_store.h"
#include "platform/sim/sim_sensor_module.h"
#include "sensor/capture_loop.h"
#include "sensor/presence_scan.h"

namespace {
using Clock = std::chrono::steady_clock;

class NoPauseClock : public IClock {
  public:
    void Sleep(std::chrono::milliseconds) override {}
};

// Passes everything to the module and adds up the time spent inside captures.
class TimedService : public IBiometricService {
  public:
    explicit TimedService(IBiometricService& inner) : m_inner(inner) {}
    BioStatus OpenSession(BioSessionHandle& session) override {
        return m_inner.OpenSession(session);
    }
    CaptureResult CaptureSample(BioSessionHandle session) override {
        const auto start = Clock::now();
        CaptureResult result = m_inner.CaptureSample(session);
        captureTime += Clock::now() - start;
        return result;
    }
    void CancelCapture(BioSessionHandle session) override { m_inner.CancelCapture(session); }
    void CloseSession(BioSessionHandle session) override { m_inner.CloseSession(session); }

    Clock::duration captureTime{};

  private:
    IBiometricService& m_inner;
};

// Ends the loop after one turn; the loop's end closes the device, as nothing else closes it here.
class OneTurnHost : public ICaptureHost {
  public:
    explicit OneTurnHost(DeviceState& device) : m_device(device) {}
    void SetStatusText(std::string_view) override {}
    void ShowFrame() override {
        std::lock_guard lock(m_device.m_mutex);
        m_device.m_bCapturing = false;
    }
    void EndCaptureLoop(std::uint64_t) override {
        std::unique_lock lock(m_device.m_mutex);
        m_device.m_bDeviceOpen = false;
        m_device.m_link.CloseSession(lock);
    }

  private:
    DeviceState& m_device;
};

bool Open(DeviceState& device) {
    std::lock_guard lock(device.m_mutex);
    if (!device.m_link.FindSensorInterface() || device.m_link.OpenSession() < 0) return false;
    device.m_bDeviceOpen = true;
    device.m_bCapturing = true;
    return true;
}

void BM_LoopTurnWith100OtherDevices(benchmark::State& state) {
    SetUpFrameStore();
    SimSensorModule module(static_cast<SimModel>(state.range(0)));
    module.SetCaptureTime(std::chrono::milliseconds(0));
    module.SetOtherDeviceCount(100);
    module.Plug();
    TimedService service(module);
    DeviceState device(service, module);
    OneTurnHost host(device);
    NoPauseClock clock;

    Clock::duration turnTime{};
    for (auto _ : state) {
        if (!Open(device)) {
            state.SkipWithError("the module did not open");
            break;
        }
        const auto start = Clock::now();
        CaptureLoop(device, host, clock);
        turnTime += Clock::now() - start;
    }
    const auto perTurn = [&](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["turn_us"] = perTurn(turnTime);
    state.counters["capture_us"] = perTurn(service.captureTime);
    state.counters["overhead_us"] = perTurn(turnTime - service.captureTime);
    ReleaseFrameStore();
}
BENCHMARK(BM_LoopTurnWith100OtherDevices)->Arg(0x6316)->Arg(0x6318)->Unit(benchmark::kMicrosecond);

void BM_PresenceScan(benchmark::State& state) {
    SimSensorModule module;
    module.SetOtherDeviceCount(static_cast<std::size_t>(state.range(0)));
    if (state.range(1) != 0) module.Plug();
    for (auto _ : state) benchmark::DoNotOptimize(FindPresentSensor(module));
}
BENCHMARK(BM_PresenceScan)
    ->ArgNames({"others", "present"})
    ->Args({100, 1})
    ->Args({100, 0})
    ->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
