/*
 * Widens packed grey rows into 24-bit rows, with all three components equal to the grey level and
 * each row padded with black to a stride of whole 4-pixel groups. ExpandRow runs one kernel,
 * picked once from the processor's features. The kernel converts the leading pixels that fill its
 * blocks, and ExpandRow finishes the rest one pixel at a time. ExpandGreyToRgb writes into the
 * caller's buffer, and ExpandFrame allocates one of exactly the needed size.
 */
#include "frame/expand_grey.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELTRIN_X86_KERNELS 1
#endif

namespace {
// Returns how many leading pixels it expanded.
using RowKernel = std::int32_t (*)(const std::uint8_t* grey, std::uint8_t* rgb, std::int32_t width);

std::int32_t ExpandWords(const std::uint8_t* grey, std::uint8_t* rgb, std::int32_t width) {
    std::int32_t x = 0;
    // On a big-endian target the loop is left out and 0 is returned, so ExpandRow converts the
    // whole row pixel by pixel.
    if constexpr (std::endian::native == std::endian::little) {
        // Four grey pixels become three 32-bit words of twelve equal-component bytes.
        for (; x + 4 <= width; x += 4) {
            std::uint32_t w;
            std::memcpy(&w, grey + x, sizeof w);
            // Multiplying by 0x010101 copies a byte into the low three bytes: 0x7F becomes
            // 0x7F7F7F.
            const std::uint32_t a = (w & 0xFF) * 0x010101u;
            const std::uint32_t b = ((w >> 8) & 0xFF) * 0x010101u;
            const std::uint32_t c = ((w >> 16) & 0xFF) * 0x010101u;
            const std::uint32_t d = (w >> 24) * 0x010101u;
            // Each word takes the next four bytes of the run a,a,a,b,b,b,c,c,c,d,d,d. Stored
            // little-endian, out0 holds a,a,a,b, out1 holds b,b,c,c and out2 holds c,d,d,d.
            const std::uint32_t out0 = a | (b << 24);
            const std::uint32_t out1 = (b >> 8) | (c << 16);
            const std::uint32_t out2 = (c >> 16) | (d << 8);
            std::uint8_t* target = rgb + 3 * x;
            std::memcpy(target, &out0, 4);
            std::memcpy(target + 4, &out1, 4);
            std::memcpy(target + 8, &out2, 4);
        }
    }
    return x;
}

#ifdef VELTRIN_X86_KERNELS
// Sixteen grey pixels become 48 bytes through three byte shuffles.
__attribute__((target("ssse3"))) std::int32_t ExpandShuffled(const std::uint8_t* grey,
                                                             std::uint8_t* rgb,
                                                             std::int32_t width) {
    // Output byte k of the 48 takes grey byte k / 3. The three masks apply that rule for k = 0-15,
    // 16-31 and 32-47.
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third =
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    std::int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x));
        __m128i* target = reinterpret_cast<__m128i*>(rgb + 3 * x);
        _mm_storeu_si128(target, _mm_shuffle_epi8(g, first));
        _mm_storeu_si128(target + 1, _mm_shuffle_epi8(g, second));
        _mm_storeu_si128(target + 2, _mm_shuffle_epi8(g, third));
    }
    return x;
}

// Sixty-four grey pixels become 192 bytes through three byte permutes across the whole
// register (AVX-512 VBMI); what is left of the row goes sixteen at a time.
__attribute__((target("avx512f,avx512bw,avx512vbmi,ssse3"))) std::int32_t ExpandPermuted(
    const std::uint8_t* grey, std::uint8_t* rgb, std::int32_t width) {
    alignas(64) std::uint8_t order[3][64];
    for (int part = 0; part < 3; ++part) {
        // The same rule over 192 bytes: output byte 64 x part + k takes pixel (64 x part + k) / 3.
        // For example, byte 64 is the second component of pixel 21.
        for (int k = 0; k < 64; ++k)
            order[part][k] = static_cast<std::uint8_t>((64 * part + k) / 3);
    }
    const __m512i first = _mm512_load_si512(order[0]);
    const __m512i second = _mm512_load_si512(order[1]);
    const __m512i third = _mm512_load_si512(order[2]);
    // The zero-masked form: the plain one starts from an undefined register that GCC 12 warns
    // about.
    const __mmask64 all = ~__mmask64{0};
    std::int32_t x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m512i g = _mm512_loadu_si512(grey + x);
        std::uint8_t* target = rgb + 3 * x;
        _mm512_storeu_si512(target, _mm512_maskz_permutexvar_epi8(all, first, g));
        _mm512_storeu_si512(target + 64, _mm512_maskz_permutexvar_epi8(all, second, g));
        _mm512_storeu_si512(target + 128, _mm512_maskz_permutexvar_epi8(all, third, g));
    }
    // A remainder below 64 pixels still goes through the sixteen-wide kernel. Its count is added,
    // so ExpandRow's scalar loop starts after both kernels.
    return x + ExpandShuffled(grey + x, rgb + 3 * x, width - x);
}
#endif

RowKernel ChooseRowKernel() {
#ifdef VELTRIN_X86_KERNELS
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi")) {
        return ExpandPermuted;
    }
    if (__builtin_cpu_supports("ssse3")) return ExpandShuffled;
#endif
    return ExpandWords;
}

void ExpandRow(const std::uint8_t* grey, std::uint8_t* rgb, std::int32_t width) {
    // As a function-local static, the kernel is chosen once, on the first call, and its
    // initialisation is safe across threads.
    static const RowKernel kernel = ChooseRowKernel();
    for (std::int32_t x = kernel(grey, rgb, width); x < width; ++x) {
        const std::uint8_t g = grey[x];
        rgb[3 * x] = g;
        rgb[3 * x + 1] = g;
        rgb[3 * x + 2] = g;
    }
}
}  // namespace

std::uint16_t StrideFor(std::int32_t width) {
    // Adds 3 and clears the low two bits, so width 10 gives 12 and width 12 stays 12. The result
    // is cut to 16 bits.
    return static_cast<std::uint16_t>((width + 3) & ~3);
}

void ExpandGreyToRgb(const std::uint8_t* grey, std::uint8_t* rgb, std::int32_t width,
                     std::int32_t height, std::int32_t stride) {
    const auto rowBytes = 3 * static_cast<std::size_t>(stride);
    // With width 10 and stride 12, each row is 36 bytes and its last 6 bytes are zeroed.
    const auto tailBytes = 3 * static_cast<std::size_t>(stride - width);
    for (std::int32_t row = 0; row < height; ++row) {
        ExpandRow(grey, rgb, width);
        std::memset(rgb + rowBytes - tailBytes, 0, tailBytes);
        // Grey rows lie width bytes apart and RGB rows 3 x stride bytes apart.
        grey += width;
        rgb += rowBytes;
    }
}

std::vector<std::uint8_t> ExpandFrame(const std::uint8_t* grey, std::int32_t width,
                                      std::int32_t height) {
    if (width <= 0 || height <= 0) return {};
    const std::int32_t stride = StrideFor(width);
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(stride) *
                                  static_cast<std::size_t>(height));
    ExpandGreyToRgb(grey, rgb.data(), width, height, stride);
    return rgb;
}
