/*
 * Grows one master fingerprint per seed and samples moving frames from it. GrowMaster places cores
 * and deltas, bins each pixel's ridge direction, then filters random ±1 noise six times with the
 * kernel of each pixel's direction, rescaling and clamping after every pass until stripes form.
 * NextFrame grows the master on first use, maps each output pixel through a drifting, turning view
 * of it with bilinear interpolation, and blends the result into a soft elliptical contact patch
 * over light background.
 */
#include "platform/sim/fingerprint_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr int kOrientations = 24;
constexpr int kKernelRadius = 6;
constexpr int kKernelSide = 2 * kKernelRadius + 1;
constexpr int kGrowPasses = 6;
// Growing the pattern widens the filter's period a little: this gives ridges about 9 px apart.
constexpr double kFilterPeriod = 8.5;

// Small, fast and the same on every platform, so a seed always gives the same finger.
class XorShift {
  public:
    // A zero state stays zero under xorshift, so a zero seed is swapped for a fixed non-zero one.
    explicit XorShift(std::uint32_t seed) : m_state(seed != 0 ? seed : 0x9E3779B9u) {}
    std::uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    double Uniform() { return (Next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
    // Three uniforms sum to a mean of 1.5; centring and doubling gives a bell-shaped value in (-3,
    // 3) with mean 0.
    double RoughNormal() { return (Uniform() + Uniform() + Uniform() - 1.5) * 2.0; }

  private:
    std::uint32_t m_state;
};

using Kernel = std::array<float, kKernelSide * kKernelSide>;

// Even Gabor filter along one ridge direction, longer along the ridge than across it so ridges
// join up into long lines.
Kernel MakeKernel(double ridgeAngle) {
    Kernel kernel{};
    const double c = std::cos(ridgeAngle);
    const double s = std::sin(ridgeAngle);
    const double frequency = 1.0 / kFilterPeriod;
    double sum = 0.0;
    for (int v = -kKernelRadius; v <= kKernelRadius; ++v) {
        for (int u = -kKernelRadius; u <= kKernelRadius; ++u) {
            // along runs with the ridge and across perpendicular to it; the cosine varies only
            // across, so the 13 × 13 kernel is stripes parallel to ridgeAngle, spread 4.5 along
            // and 3.0 across.
            const double along = c * u + s * v;
            const double across = -s * u + c * v;
            const double envelope =
                std::exp(-(along * along) / (2 * 4.5 * 4.5) - (across * across) / (2 * 3.0 * 3.0));
            const double value = envelope * std::cos(2 * kPi * frequency * across);
            // Cell (u, v) sits at (v + 6) × 13 + u + 6, so the centre u = v = 0 is index 84.
            kernel[static_cast<std::size_t>((v + kKernelRadius) * kKernelSide + u +
                                            kKernelRadius)] = static_cast<float>(value);
            sum += std::abs(value);
        }
    }
    // Dividing by the sum of absolute values bounds each filtered output by the largest input
    // magnitude, so a field in [-1, 1] stays in it before the gain.
    for (float& k : kernel) k = static_cast<float>(k / sum);
    return kernel;
}

struct Singularity {
    std::complex<double> at;
    double sign;  // +1 core, -1 delta
};

// Ridge direction by the zero-pole model: half the summed arguments towards the cores minus
// those towards the deltas.
double RidgeAngle(const std::vector<Singularity>& points, double baseAngle, double x, double y) {
    const std::complex<double> z(x, y);
    double angle = baseAngle;
    // Going once round a singularity changes arg by 2π, so the half step turns the direction by π,
    // which leaves an undirected ridge direction unchanged.
    for (const Singularity& p : points) angle += 0.5 * p.sign * std::arg(z - p.at);
    return angle;
}
}  // namespace

FingerprintSynth::FingerprintSynth(Pattern pattern, std::uint32_t seed)
    : m_pattern(pattern), m_seed(seed) {}

void FingerprintSynth::GrowMaster() {
    constexpr double w = kMasterWidth;
    constexpr double h = kMasterHeight;
    XorShift random(m_seed * 2654435761u + 17u);
    // The jitter shifts every singularity together by up to ±4% of the width (about ±5.8 px of
    // 144) and ±3% of the height.
    const double jitterX = (random.Uniform() - 0.5) * 0.08 * w;
    const double jitterY = (random.Uniform() - 0.5) * 0.06 * h;
    std::vector<Singularity> points;
    if (m_pattern == Pattern::Loop) {
        // The core sits at mid-width, 40% down; one random bit puts the delta low on the left
        // (0.18) or the right (0.82).
        const bool rightLoop = (random.Next() & 1u) != 0;
        points.push_back({{0.5 * w + jitterX, 0.40 * h + jitterY}, +1.0});
        points.push_back({{(rightLoop ? 0.18 : 0.82) * w + jitterX, 0.82 * h + jitterY}, -1.0});
    } else {
        points.push_back({{0.47 * w + jitterX, 0.40 * h + jitterY}, +1.0});
        points.push_back({{0.53 * w + jitterX, 0.50 * h + jitterY}, +1.0});
        points.push_back({{0.12 * w + jitterX, 0.86 * h + jitterY}, -1.0});
        points.push_back({{0.88 * w + jitterX, 0.86 * h + jitterY}, -1.0});
    }
    const double baseAngle = (random.Uniform() - 0.5) * 0.2;

    std::array<Kernel, kOrientations> kernels;
    for (int i = 0; i < kOrientations; ++i) kernels[i] = MakeKernel(kPi * i / kOrientations);
    std::vector<std::uint8_t> orientation(static_cast<std::size_t>(kMasterWidth * kMasterHeight));
    for (int y = 0; y < kMasterHeight; ++y) {
        for (int x = 0; x < kMasterWidth; ++x) {
            // Slow waviness keeps the flow from looking drawn with compasses.
            const double wobble = 0.12 * std::sin(x / 23.0 + m_seed) * std::cos(y / 29.0);
            double angle = RidgeAngle(points, baseAngle, x, y) + wobble;
            // Ridge directions repeat every π, so the angle is folded into [0, π) and rounded to
            // one of 24 bins: π/2 gives 12.5, bin 12, and 0.99π gives 24.26, which wraps to bin 0.
            angle = std::fmod(angle, kPi);
            if (angle < 0) angle += kPi;
            orientation[static_cast<std::size_t>(y * kMasterWidth + x)] = static_cast<std::uint8_t>(
                static_cast<int>(angle / kPi * kOrientations + 0.5) % kOrientations);
        }
    }

    std::vector<float> field(orientation.size());
    for (float& v : field) v = random.Uniform() < 0.5 ? -1.0f : 1.0f;
    // The field with its edges repeated kKernelRadius wide, so the filter needs no bound checks.
    constexpr int paddedWidth = kMasterWidth + 2 * kKernelRadius;
    constexpr int paddedHeight = kMasterHeight + 2 * kKernelRadius;
    std::vector<float> padded(static_cast<std::size_t>(paddedWidth * paddedHeight));
    std::vector<float> next(field.size());
    for (int pass = 0; pass < kGrowPasses; ++pass) {
        for (int y = 0; y < paddedHeight; ++y) {
            const int sy = std::clamp(y - kKernelRadius, 0, kMasterHeight - 1);
            for (int x = 0; x < paddedWidth; ++x) {
                const int sx = std::clamp(x - kKernelRadius, 0, kMasterWidth - 1);
                padded[static_cast<std::size_t>(y * paddedWidth + x)] =
                    field[static_cast<std::size_t>(sy * kMasterWidth + sx)];
            }
        }
        for (int y = 0; y < kMasterHeight; ++y) {
            for (int x = 0; x < kMasterWidth; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * kMasterWidth + x);
                const float* k = kernels[orientation[at]].data();
                // Padded (x, y) holds field (x - 6, y - 6), so the 13 × 13 window starting here
                // centres the kernel on (x, y).
                const float* window = &padded[static_cast<std::size_t>(y * paddedWidth + x)];
                float sum = 0.0f;
                for (int v = 0; v < kKernelSide; ++v, k += kKernelSide, window += paddedWidth) {
                    for (int u = 0; u < kKernelSide; ++u) sum += k[u] * window[u];
                }
                next[at] = sum;
            }
        }
        double energy = 0.0;
        for (float v : next) energy += static_cast<double>(v) * v;
        // Scaling to an RMS of 2 before the clamp drives most values to ±1 and sharpens the
        // stripes each pass; an RMS of 0.05 gives a gain of 40. The 1e-12 keeps an all-zero field
        // from dividing by zero.
        const auto gain = static_cast<float>(2.0 / std::sqrt(energy / next.size() + 1e-12));
        for (std::size_t i = 0; i < next.size(); ++i) {
            field[i] = std::clamp(next[i] * gain, -1.0f, 1.0f);
        }
    }
    m_master = std::move(field);
}

double FingerprintSynth::MasterAt(double x, double y) const {
    // Clamping to 1.001 below the last index keeps x0 + 1 and y0 + 1 inside the master: x = 150
    // becomes 142.999 and reads columns 142 and 143.
    x = std::clamp(x, 0.0, kMasterWidth - 1.001);
    y = std::clamp(y, 0.0, kMasterHeight - 1.001);
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    const double fx = x - x0;
    const double fy = y - y0;
    const auto at = [this](int xx, int yy) {
        return static_cast<double>(m_master[static_cast<std::size_t>(yy * kMasterWidth + xx)]);
    };
    return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
           fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

std::vector<std::uint8_t> FingerprintSynth::NextFrame(int width, int height) {
    std::lock_guard lock(m_mutex);
    if (m_master.empty()) GrowMaster();
    const double k = m_frameIndex++;

    // Slow sway, turn and pressure change of a finger resting on the sensor.
    const double dx = 6.0 * std::sin(2 * kPi * k / 97.0) + 2.0 * std::sin(2 * kPi * k / 31.0);
    // Periods of 97, 31, 73, 59 and 41 frames give dx up to ±8 px, dy ±5 px, a turn of ±0.04 rad
    // and pressure from 0.6 to 1.0.
    const double dy = 5.0 * std::sin(2 * kPi * k / 73.0 + 1.0);
    const double turn = 0.04 * std::sin(2 * kPi * k / 59.0);
    const double pressure = 0.8 + 0.2 * std::sin(2 * kPi * k / 41.0);
    const double cosTurn = std::cos(turn);
    const double sinTurn = std::sin(turn);

    // The frame index is mixed into the seed, so every frame gets new noise while one seed replays
    // the same sequence.
    XorShift noise(m_seed * 40503u + static_cast<std::uint32_t>(k) * 2246822519u + 1u);
    const double cx = (width - 1) / 2.0;
    const double cy = (height - 1) / 2.0;
    // The finger's contact area: an ellipse a little wider than the window, lower than centre.
    const double ex = 0.62 * width;
    const double ey = 0.66 * height;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double rx = x - cx;
            const double ry = y - cy;
            // Each pixel is turned about the window centre and placed around the master's centre
            // (72, 84); an unturned 96 × 96 view spans about 24..120 by 36..132 before sway.
            const double mx = kMasterWidth / 2.0 + dx + cosTurn * rx - sinTurn * ry;
            const double my = kMasterHeight / 2.0 + dy + sinTurn * rx + cosTurn * ry;
            const double ridge = MasterAt(mx, my);
            const double ux = (rx - 0.4 * dx) / ex;
            const double uy = (ry - 0.08 * height - 0.4 * dy) / ey;
            // Scaling by 8 gives a soft rim: full skin within 0.875 of the ellipse radius, full
            // air at 1 and beyond.
            const double edge = std::clamp((1.0 - std::sqrt(ux * ux + uy * uy)) * 8.0, 0.0, 1.0);
            // A full ridge at full pressure gives 135 - 75 = 60 and a valley 210 before noise,
            // against air near 228.
            const double skin = 135.0 - 75.0 * pressure * ridge + 7.0 * noise.RoughNormal();
            const double air = 228.0 + 4.0 * noise.RoughNormal();
            const double grey = edge * skin + (1.0 - edge) * air;
            frame[static_cast<std::size_t>(y * width + x)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(grey, 0.0, 255.0)));
        }
    }
    return frame;
}
