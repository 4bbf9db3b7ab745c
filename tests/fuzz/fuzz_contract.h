#pragma once

#include <cstdio>
#include <cstdlib>

// A broken contract ends the run like a crash, so libFuzzer keeps the input that broke it.
#define FUZZ_CONTRACT(condition)                                                         \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "contract broken: %s at %s:%d\n", #condition, __FILE__, \
                         __LINE__);                                                      \
            std::abort();                                                                \
        }                                                                                \
    } while (false)
