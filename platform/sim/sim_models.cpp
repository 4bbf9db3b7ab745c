/*
 * Per-model facts for the simulated sensors: sample sizes, parsing of the model name, identifier
 * strings built from the vendor and product ids, and the reordering of a picture into a model's
 * raw byte order.
 */
#include "platform/sim/sim_models.h"

#include <cctype>
#include <cstdio>

SimLayout LayoutOf(SimModel model) {
    switch (model) {
        case SimModel::k6317:
            return {68, 118, false};
        case SimModel::k6318:
            return {88, 112, true};
        case SimModel::k6316:
            // The 6316, and any value outside the enum, gets the 96 × 96 row layout.
            break;
    }
    return {96, 96, false};
}

std::optional<SimModel> SimModelFromText(std::string_view text) {
    if (text == "6316") return SimModel::k6316;
    if (text == "6317") return SimModel::k6317;
    if (text == "6318") return SimModel::k6318;
    return std::nullopt;
}

std::string SimDevicePath(SimModel model, std::string_view serial) {
    char head[64];
    // The enum value serves as the product id, so 0x6316 prints as 6316; this path is lower case
    // throughout, serial included, while SimInstanceId keeps upper case and the serial as given.
    std::snprintf(head, sizeof head, "\\\\?\\usb#vid_%04x&pid_%04x#", unsigned{kSimVendorId},
                  static_cast<unsigned>(model));
    std::string path = head;
    for (char c : serial) {
        path += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return path + "#{e2b5183a-99ea-4cc3-ad6b-80ca8d715b80}";
}

std::string SimInstanceId(SimModel model, std::string_view serial) {
    char head[64];
    std::snprintf(head, sizeof head, "USB\\VID_%04X&PID_%04X\\", unsigned{kSimVendorId},
                  static_cast<unsigned>(model));
    return std::string(head).append(serial);
}

std::vector<std::uint8_t> InLayout(const std::vector<std::uint8_t>& image,
                                   const SimLayout& layout) {
    // Expects an image of layout.Bytes() bytes; row layouts come back unchanged.
    if (!layout.columnRuns) return image;
    std::vector<std::uint8_t> raw(image.size());
    for (int x = 0; x < layout.width; ++x) {
        for (int y = 0; y < layout.height; ++y) {
            // Transposes: for 88 × 112, picture pixel (1, 0) becomes raw byte 112.
            raw[static_cast<std::size_t>(x * layout.height + y)] =
                image[static_cast<std::size_t>(y * layout.width + x)];
        }
    }
    return raw;
}
