#include "frame/contrast_stretch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
constexpr double kDarkShare = 0.02;
constexpr double kBrightShare = 0.15;

// The share is taken in single precision and only then widened: that decides which count
// passes at the exact threshold (15 of 100 passes 0.15, 2 of 100 does not pass 0.02).
bool ShareAbove(std::uint32_t count, std::int32_t total, double threshold) {
    const float share = static_cast<float>(count) / static_cast<float>(total);
    return static_cast<double>(share) > threshold;
}

std::uint64_t Load8(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
}  // namespace

Histogram ComputeHistogram(const std::uint8_t* pixels, std::int32_t total) {
    // Four partial tables let neighbouring equal pixels increment different counters, so the
    // increments do not wait on one another. 16-bit counters keep the tables small (quick to
    // clear and to add up) and are emptied into the histogram before any can overflow: a chunk
    // gives each table a quarter of its pixels, plus at most 7 left over at the very end.
    constexpr std::size_t kChunk = 8 * 32764;
    static_assert(kChunk / 4 + 7 <= 0xFFFF);
    std::uint16_t partial[4][256];
    Histogram histogram{};
    const std::size_t count = total > 0 ? static_cast<std::size_t>(total) : 0;
    std::size_t i = 0;
    while (i < count) {
        std::memset(partial, 0, sizeof partial);
        const std::size_t end = std::min(count, i + kChunk);
        for (; i + 8 <= end; i += 8) {
            const std::uint8_t* p = pixels + i;
            ++partial[0][p[0]];
            ++partial[1][p[1]];
            ++partial[2][p[2]];
            ++partial[3][p[3]];
            ++partial[0][p[4]];
            ++partial[1][p[5]];
            ++partial[2][p[6]];
            ++partial[3][p[7]];
        }
        for (; i < end; ++i) ++partial[0][pixels[i]];
        for (std::size_t level = 0; level < 256; ++level) {
            histogram[level] += static_cast<std::uint32_t>(partial[0][level]) + partial[1][level] +
                                partial[2][level] + partial[3][level];
        }
    }
    return histogram;
}

StretchCuts FindCuts(const Histogram& histogram, std::int32_t total) {
    StretchCuts cuts;
    std::uint32_t running = 0;
    for (int level = 0; level < 255; ++level) {
        running += histogram[static_cast<std::size_t>(level)];
        if (ShareAbove(running, total, kDarkShare)) {
            cuts.dark = level;
            break;
        }
    }
    running = 0;
    for (int level = 255; level > 0; --level) {
        running += histogram[static_cast<std::size_t>(level)];
        if (ShareAbove(running, total, kBrightShare)) {
            cuts.bright = level;
            break;
        }
    }
    return cuts;
}

std::uint8_t StretchLevel(int level, int dark, float range) {
    // A zero range divides by zero on purpose: +inf, -inf and NaN give the threshold mapping.
    double t = static_cast<double>(static_cast<float>(level - dark) / range);
    if (t > 1.0) t = 1.0;
    if (t < 0.0) t = 0.0;
    if (std::isnan(t)) return 0;
    return static_cast<std::uint8_t>(t * 255.0);
}

StretchTable BuildStretchTable(StretchCuts cuts) {
    const auto range = static_cast<float>(cuts.bright - cuts.dark);
    StretchTable table;
    for (int level = 0; level < 256; ++level) {
        table[static_cast<std::size_t>(level)] = StretchLevel(level, cuts.dark, range);
    }
    return table;
}

namespace {
void MapThroughTable(std::uint8_t* pixels, std::size_t count, const StretchTable& table) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const std::uint64_t w = Load8(pixels + i);
        const std::uint64_t mapped = static_cast<std::uint64_t>(table[w & 0xFF]) |
                                     static_cast<std::uint64_t>(table[(w >> 8) & 0xFF]) << 8 |
                                     static_cast<std::uint64_t>(table[(w >> 16) & 0xFF]) << 16 |
                                     static_cast<std::uint64_t>(table[(w >> 24) & 0xFF]) << 24 |
                                     static_cast<std::uint64_t>(table[(w >> 32) & 0xFF]) << 32 |
                                     static_cast<std::uint64_t>(table[(w >> 40) & 0xFF]) << 40 |
                                     static_cast<std::uint64_t>(table[(w >> 48) & 0xFF]) << 48 |
                                     static_cast<std::uint64_t>(table[w >> 56]) << 56;
        std::memcpy(pixels + i, &mapped, sizeof mapped);
    }
    for (; i < count; ++i) pixels[i] = table[pixels[i]];
}

#if defined(__SSE2__)
// With a range of 1 or more the rule comes out as floor(255 (p - dark) / range) between the
// cuts, 0 below and 255 above; sixteen pixels at a time, the division done as a multiply by a
// reciprocal that falls short by at most one and a remainder test that adds it back.
// Returns how many leading pixels it mapped.
std::size_t MapBetweenCuts(std::uint8_t* pixels, std::size_t count, StretchCuts cuts) {
    const auto range = static_cast<unsigned>(cuts.bright - cuts.dark);
    const int shift = std::bit_width(range) - 1;
    const std::uint32_t reciprocal =
        std::min<std::uint32_t>((std::uint32_t{1} << (16 + shift)) / range, 0xFFFF);

    const __m128i dark = _mm_set1_epi8(static_cast<char>(cuts.dark));
    const __m128i range8 = _mm_set1_epi8(static_cast<char>(range));
    const __m128i range16 = _mm_set1_epi16(static_cast<short>(range));
    const __m128i rangeLess1 = _mm_set1_epi16(static_cast<short>(range - 1));
    const __m128i factor = _mm_set1_epi16(static_cast<short>(reciprocal));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i zero = _mm_setzero_si128();
    const __m128i shiftCount = _mm_cvtsi32_si128(shift);

    auto divide = [&](__m128i offset) {
        const __m128i scaled = _mm_mullo_epi16(offset, full);
        __m128i quotient = _mm_srl_epi16(_mm_mulhi_epu16(scaled, factor), shiftCount);
        const __m128i remainder = _mm_sub_epi16(scaled, _mm_mullo_epi16(quotient, range16));
        // The remainder stays below 2 x 255 x 255 / 2^16 + range, well inside 15 bits.
        const __m128i shortBy1 = _mm_cmpgt_epi16(remainder, rangeLess1);
        return _mm_sub_epi16(quotient, shortBy1);
    };

    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i p = _mm_loadu_si128(at);
        const __m128i offset = _mm_min_epu8(_mm_subs_epu8(p, dark), range8);
        const __m128i low = divide(_mm_unpacklo_epi8(offset, zero));
        const __m128i high = divide(_mm_unpackhi_epi8(offset, zero));
        _mm_storeu_si128(at, _mm_packus_epi16(low, high));
    }
    return i;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
struct WideDivisor {
    __m256i range;
    __m256i rangeLess1;
    __m256i factor;
    __m128i shift;
};

// floor(255 x offset / range) for sixteen 16-bit offsets, as MapBetweenCuts divides.
__attribute__((target("avx2"))) inline __m256i DivideWide(__m256i offset,
                                                          const WideDivisor& divisor) {
    const __m256i scaled = _mm256_mullo_epi16(offset, _mm256_set1_epi16(255));
    const __m256i quotient =
        _mm256_srl_epi16(_mm256_mulhi_epu16(scaled, divisor.factor), divisor.shift);
    const __m256i remainder = _mm256_sub_epi16(scaled, _mm256_mullo_epi16(quotient, divisor.range));
    return _mm256_sub_epi16(quotient, _mm256_cmpgt_epi16(remainder, divisor.rangeLess1));
}

// MapBetweenCuts thirty-two pixels at a time, where the processor has AVX2. Unpacking and
// packing both work within each 128-bit half, so every pixel returns to its own place.
__attribute__((target("avx2"))) std::size_t MapBetweenCutsWide(std::uint8_t* pixels,
                                                               std::size_t count,
                                                               StretchCuts cuts) {
    const auto range = static_cast<unsigned>(cuts.bright - cuts.dark);
    const int shift = std::bit_width(range) - 1;
    const std::uint32_t reciprocal =
        std::min<std::uint32_t>((std::uint32_t{1} << (16 + shift)) / range, 0xFFFF);

    const __m256i dark = _mm256_set1_epi8(static_cast<char>(cuts.dark));
    const __m256i range8 = _mm256_set1_epi8(static_cast<char>(range));
    const WideDivisor divisor{_mm256_set1_epi16(static_cast<short>(range)),
                              _mm256_set1_epi16(static_cast<short>(range - 1)),
                              _mm256_set1_epi16(static_cast<short>(reciprocal)),
                              _mm_cvtsi32_si128(shift)};
    const __m256i zero = _mm256_setzero_si256();

    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i* at = reinterpret_cast<__m256i*>(pixels + i);
        const __m256i p = _mm256_loadu_si256(at);
        const __m256i offset = _mm256_min_epu8(_mm256_subs_epu8(p, dark), range8);
        const __m256i low = DivideWide(_mm256_unpacklo_epi8(offset, zero), divisor);
        const __m256i high = DivideWide(_mm256_unpackhi_epi8(offset, zero), divisor);
        _mm256_storeu_si256(at, _mm256_packus_epi16(low, high));
    }
    return i;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The table itself, sixty-four pixels at a time, where the processor can index 128 bytes with
// one byte permute (AVX-512 VBMI): one permute for the levels below 128, one for the rest.
// Exact for every pair of cuts, equal ones included. Returns how many leading pixels it mapped.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t MapThroughTableWide(
    std::uint8_t* pixels, std::size_t count, const StretchTable& table) {
    const __m512i low = _mm512_loadu_si512(table.data());
    const __m512i lowUpper = _mm512_loadu_si512(table.data() + 64);
    const __m512i high = _mm512_loadu_si512(table.data() + 128);
    const __m512i highUpper = _mm512_loadu_si512(table.data() + 192);
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i p = _mm512_loadu_si512(pixels + i);
        const __m512i below128 = _mm512_permutex2var_epi8(low, p, lowUpper);
        const __m512i from128 = _mm512_permutex2var_epi8(high, p, highUpper);
        _mm512_storeu_si512(pixels + i,
                            _mm512_mask_blend_epi8(_mm512_movepi8_mask(p), below128, from128));
    }
    return i;
}

bool HasAvx512Vbmi() {
    static const bool has = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}
#endif
}  // namespace

void ApplyStretch(std::uint8_t* pixels, std::int32_t total, StretchCuts cuts) {
    if (total <= 0) return;
    const StretchTable table = BuildStretchTable(cuts);
    const auto count = static_cast<std::size_t>(total);
    std::size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (HasAvx512Vbmi()) done = MapThroughTableWide(pixels, count, table);
#endif
    if (cuts.dark >= 0 && cuts.dark < cuts.bright && cuts.bright <= 255) {
#if defined(__x86_64__) || defined(__i386__)
        if (HasAvx2()) done += MapBetweenCutsWide(pixels + done, count - done, cuts);
#endif
#if defined(__SSE2__)
        done += MapBetweenCuts(pixels + done, count - done, cuts);
#endif
    }
    MapThroughTable(pixels + done, count - done, table);
}

StretchCuts StretchFrame(std::uint8_t* pixels, std::int32_t width, std::int32_t height) {
    const std::int32_t total = width * height;
    const StretchCuts cuts = FindCuts(ComputeHistogram(pixels, total), total);
    ApplyStretch(pixels, total, cuts);
    return cuts;
}
