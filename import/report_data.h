#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

inline constexpr std::size_t kReportWorkBufferSize = 13984;

bool IsReportDataLength(std::uint64_t length);

// 13,824 bytes of the packed 12-bit layout into g_unpack16.
void Unpack12Bit(const std::uint8_t* packed);

// Decodes the working buffer (at least kReportWorkBufferSize bytes, the file at its start) into
// the frame store and its geometry, leaving the layout's intermediate data in g_unpack16. The
// caller holds g_frameMutex and has checked the length.
void DecodeReportData(std::uint8_t* work, std::size_t length);

// The largest frame of any report layout, in bytes.
inline constexpr std::size_t kLargestReportFrame = 9856;

// The same frame and geometry from the file's bytes alone, into a frame of the caller's (room
// for kLargestReportFrame bytes): no global is read or written, so any number of threads may
// decode at once. False, changing nothing, for a length that is no report data.
bool DecodeReportFrame(const std::uint8_t* file, std::size_t length, std::uint8_t* frame,
                       std::int32_t& width, std::int32_t& height);

enum class ReportFileStatus { Ok, CannotOpen, WrongLength, ReadError };

// Reads a report file into work (resized to kReportWorkBufferSize) by its length; any other
// length is refused before the file is opened. Only Ok changes work and length.
ReportFileStatus ReadReportFile(const std::filesystem::path& file, std::vector<std::uint8_t>& work,
                                std::size_t& length);
