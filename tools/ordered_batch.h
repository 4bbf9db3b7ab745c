#pragma once

#include <cstddef>
#include <functional>

#include "tools/frame_conversion.h"

// Runs convert(i, buffers) for i = 0 .. count-1 on up to `jobs` threads, each thread with
// buffers of its own, and hands every report to print(i, report) on the calling thread in the
// order of i, each as soon as it and all before it are done. convert must not throw. When no
// thread can be started the calling thread converts alone. True when every report was written.
bool RunOrderedBatch(
    std::size_t count, unsigned jobs,
    const std::function<ConversionReport(std::size_t, ConversionBuffers&)>& convert,
    const std::function<void(std::size_t, const ConversionReport&)>& print);
