/*
 * Defines the shared frame globals and manages the one pixel buffer. Both functions hold
 * g_frameMutex, so allocation and release never overlap other holders of the lock.
 */
#include "frame/frame_store.h"

#include <cstring>
#include <new>

std::uint8_t* g_pFrame = nullptr;
std::int32_t g_nFrameWidth = kStartFrameWidth;
std::int32_t g_nFrameHeight = kStartFrameHeight;
std::array<std::uint8_t, 18432> g_unpack16{};
std::array<std::uint8_t, 36864> g_rawScratch{};
std::mutex g_frameMutex;

bool SetUpFrameStore() {
    std::lock_guard lock(g_frameMutex);
    if (g_pFrame == nullptr) {
        g_pFrame = new (std::nothrow) std::uint8_t[kFrameCapacity];
        if (g_pFrame == nullptr) return false;
    }
    // The fill also runs on a reused buffer, so every successful call leaves an all-white frame.
    std::memset(g_pFrame, 0xFF, kFrameCapacity);
    return true;
}

void ReleaseFrameStore() {
    std::lock_guard lock(g_frameMutex);
    delete[] g_pFrame;
    g_pFrame = nullptr;
}
