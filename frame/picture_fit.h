#pragma once

#include <cstdint>

#include "frame/picture_surface.h"

// The picture control refitted to the frame's aspect ratio: top and height kept, width from the
// frame, centre kept to within half a pixel. A frame of height 0 leaves the control as it is.
ControlRect FitPictureToFrame(const ControlRect& control, std::int32_t frameWidth,
                              std::int32_t frameHeight);
