// The report decoder on arbitrary bytes: a length it refuses changes nothing; an accepted one
// gives a frame within the store, of no more pixels than the file has bytes, and writes no pixel
// beyond that frame.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "frame/frame_store.h"
#include "import/report_data.h"
#include "tests/fuzz/fuzz_contract.h"

namespace {
constexpr std::uint8_t kUntouched = 0xA5;
constexpr std::int32_t kOldWidth = 7;
constexpr std::int32_t kOldHeight = 9;

bool UntouchedFrom(std::size_t first) {
    return AllBytesAre(g_pFrame + first, kFrameCapacity - first, kUntouched);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = SetUpFrameStore();
    FUZZ_CONTRACT(ready);
    std::lock_guard lock(g_frameMutex);
    std::memset(g_pFrame, kUntouched, kFrameCapacity);
    g_nFrameWidth = kOldWidth;
    g_nFrameHeight = kOldHeight;

    std::vector<std::uint8_t> work(std::max(size, kReportWorkBufferSize));
    if (size > 0) std::memcpy(work.data(), data, size);
    DecodeReportData(work.data(), size);

    if (!IsReportDataLength(size)) {
        FUZZ_CONTRACT(g_nFrameWidth == kOldWidth && g_nFrameHeight == kOldHeight);
        FUZZ_CONTRACT(UntouchedFrom(0));
        return 0;
    }
    FUZZ_CONTRACT(g_nFrameWidth > 0 && g_nFrameHeight > 0);
    const auto pixels = static_cast<std::size_t>(g_nFrameWidth) * g_nFrameHeight;
    FUZZ_CONTRACT(pixels <= kFrameCapacity);
    FUZZ_CONTRACT(pixels <= size);
    FUZZ_CONTRACT(UntouchedFrom(pixels));
    return 0;
}
