#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

// The one current grey frame (0 black, 255 white), row 0 first, rows packed, and its geometry.
// Every writer keeps width x height within kFrameCapacity. g_frameMutex guards the pixels and
// both geometry values: capture, stretch, import, paint and save take it, so nobody sees a
// half-written frame or a width from one frame with a height from another.
inline constexpr std::size_t kFrameCapacity = 524288;
inline constexpr std::int32_t kStartFrameWidth = 96;
inline constexpr std::int32_t kStartFrameHeight = 96;

extern std::uint8_t* g_pFrame;
extern std::int32_t g_nFrameWidth;
extern std::int32_t g_nFrameHeight;
extern std::array<std::uint8_t, 18432> g_unpack16;    // report import scratch
extern std::array<std::uint8_t, 36864> g_rawScratch;  // Save image scratch
extern std::mutex g_frameMutex;

// Allocates the buffer if there is none, then fills all of it with 0xFF. The geometry is kept.
// False when the buffer cannot be allocated.
bool SetUpFrameStore();

// Frees the buffer and nulls g_pFrame; geometry and scratch areas keep their contents.
void ReleaseFrameStore();
