#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

inline constexpr std::size_t kBmpHeaderSize = 1078;
using BmpHeader = std::array<std::uint8_t, kBmpHeaderSize>;

// File header, info header and the 256-entry grey colour table.
void BuildBmpHeader(BmpHeader& header, std::int32_t stride, std::int32_t height);
// Writes header and 3 x stride x height expanded pixel bytes. The file appears under its name
// only when complete (written beside it, then renamed); false on any failure.
bool WriteBmpFrame(const std::filesystem::path& name, const std::uint8_t* pixels,
                   std::int32_t stride, std::int32_t height);
// The whole file of a grey frame, header block and expanded pixels, into `file` (resized; its
// capacity is reused). False, with `file` empty, for a negative width or height.
bool EncodeGreyFrameAsBmp(const std::uint8_t* grey, std::int32_t width, std::int32_t height,
                          std::vector<std::uint8_t>& file);
// Expands a grey frame and writes it: what the station saves for a displayed frame. False on
// any failure, with the system's reason in `reason` where the caller asks for it.
bool SaveGreyFrameAsBmp(const std::filesystem::path& name, const std::uint8_t* grey,
                        std::int32_t width, std::int32_t height, std::error_code& reason);
bool SaveGreyFrameAsBmp(const std::filesystem::path& name, const std::uint8_t* grey,
                        std::int32_t width, std::int32_t height);
