#pragma once

#include <cstdint>

#include "frame/picture_surface.h"

// Expands the grey frame to a 24-bit bottom-up bitmap and hands it to the surface.
void DrawFrame(IPictureSurface& surface, const std::uint8_t* pixels, std::int32_t width,
               std::int32_t height);
