#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SimModel : std::uint16_t { k6316 = 0x6316, k6317 = 0x6317, k6318 = 0x6318 };

inline constexpr std::uint16_t kSimVendorId = 0x6310;

// How a model lays out its raw sample: width × height grey bytes, row after row, or for the
// 6318 column after column (88 runs of 112, one per image column).
struct SimLayout {
    int width;
    int height;
    bool columnRuns;
    int Bytes() const { return width * height; }
};

SimLayout LayoutOf(SimModel model);

// A picture (row after row) as the model's raw sample lays it out.
std::vector<std::uint8_t> InLayout(const std::vector<std::uint8_t>& image, const SimLayout& layout);

// "6316", "6317" or "6318" (as given to --simulate=); none for anything else.
std::optional<SimModel> SimModelFromText(std::string_view text);

// \\?\usb#vid_6310&pid_6316#<serial>#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}
std::string SimDevicePath(SimModel model, std::string_view serial);

// USB\VID_6310&PID_6316\<serial>
std::string SimInstanceId(SimModel model, std::string_view serial);
