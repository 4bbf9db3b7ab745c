#include "frame/picture_fit.h"

#include <cstdint>
#include <limits>

ControlRect FitPictureToFrame(const ControlRect& control, std::int32_t frameWidth,
                              std::int32_t frameHeight) {
    if (frameHeight <= 0 || frameWidth < 0) return control;
    const int height = control.Height();
    // Single precision, quotient first: the fitted widths must come out pixel for pixel as
    // the station has always drawn them.
    const float width = static_cast<float>(height) / static_cast<float>(frameHeight) *
                        static_cast<float>(frameWidth);
    if (!(width >= 0.0f && width < 2147483648.0f)) return control;
    const auto newWidth = static_cast<std::int64_t>(width);
    const std::int64_t left = control.left + (control.Width() - newWidth) / 2;
    const std::int64_t right = left + newWidth;
    if (left < std::numeric_limits<int>::min() || right > std::numeric_limits<int>::max()) {
        return control;
    }
    return ControlRect{static_cast<int>(left), control.top, static_cast<int>(right),
                       control.bottom};
}
