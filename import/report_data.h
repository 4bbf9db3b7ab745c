#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

inline constexpr std::size_t kReportWorkBufferSize = 13984;

bool IsReportDataLength(std::uint64_t length);

// 13,824 bytes of the packed 12-bit layout into g_unpack16.
void Unpack12Bit(const std::uint8_t* packed);

// Decodes the working buffer (at least kReportWorkBufferSize bytes, the file at its start; the
// plain 8-bit layout is rewritten in place) into the frame store and its geometry. The caller
// holds g_frameMutex and has checked the length.
void DecodeReportData(std::uint8_t* work, std::size_t length);

enum class ReportFileStatus { Ok, CannotOpen, WrongLength, ReadError };

// Reads a report file into work (resized to kReportWorkBufferSize) by its length; any other
// length is refused before the file is opened. Only Ok changes work and length.
ReportFileStatus ReadReportFile(const std::filesystem::path& file, std::vector<std::uint8_t>& work,
                                std::size_t& length);
