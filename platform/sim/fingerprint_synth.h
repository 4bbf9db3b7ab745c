#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// Synthetic fingerprints for the simulated sensor: ridges at the spacing a 500-dpi sensor sees
// (about 9 px from ridge to ridge) flowing around one core (a loop) or two (a whorl), grown once
// per finger by oriented filtering of noise. Each frame looks through a window of the finger that
// drifts and turns slowly, with varying pressure and fresh noise, so successive frames differ
// the way a live finger's do. Ridges are dark, valleys and background light.
class FingerprintSynth {
  public:
    enum class Pattern { Loop, Whorl };

    FingerprintSynth(Pattern pattern, std::uint32_t seed);

    // The next frame, row 0 first, width bytes a row. Safe to call from several threads.
    std::vector<std::uint8_t> NextFrame(int width, int height);

    static constexpr int kMasterWidth = 144;
    static constexpr int kMasterHeight = 168;

  private:
    void GrowMaster();
    double MasterAt(double x, double y) const;

    Pattern m_pattern;
    std::uint32_t m_seed;
    std::mutex m_mutex;
    std::vector<float> m_master;  // ridge strength, -1 valley .. +1 ridge; empty until needed
    std::uint32_t m_frameIndex = 0;
};
