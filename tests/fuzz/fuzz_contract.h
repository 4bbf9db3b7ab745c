#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A broken contract ends the run like a crash, so libFuzzer keeps the input that broke it.
#define FUZZ_CONTRACT(condition)                                                         \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "contract broken: %s at %s:%d\n", #condition, __FILE__, \
                         __LINE__);                                                      \
            std::abort();                                                                \
        }                                                                                \
    } while (false)

// Whether the n bytes at p all hold value: each byte equals the next, and the first is value.
// One memcmp, so the check of a whole frame store stays cheap under the sanitizers.
inline bool AllBytesAre(const std::uint8_t* p, std::size_t n, std::uint8_t value) {
    return n == 0 || (p[0] == value && std::memcmp(p, p + 1, n - 1) == 0);
}
