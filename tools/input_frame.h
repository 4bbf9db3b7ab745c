#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What one thread needs to turn inputs into pictures; reused from input to input.
struct ConversionBuffers {
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> frame;
    std::vector<std::uint8_t> picture;
};

// Reads an input and shapes it into buffers.frame as the station does: report data by its
// length, or with `sample` a raw sample by the size rules. Touches no global, so threads can
// load at once. False with the reason, in words an engineer can act on, when it cannot.
// `knownRegular`: a folder listing has just shown a regular file, so the file is read without
// being measured first (never more of it than the longest input that can be accepted).
bool LoadInputFrame(const std::filesystem::path& input, bool sample, bool knownRegular,
                    ConversionBuffers& buffers, std::int32_t& width, std::int32_t& height,
                    std::string& reason);
