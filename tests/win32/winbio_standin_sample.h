#pragma once

// The samples the stand-in hands out.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/win32/winbio_api.h"
#include "tests/win32/winbio_standin_control.h"

// The model's raw sample: width × height bytes row after row, or for the 6318 one run of 112
// bytes per image column; a fingerprint, or the gradient when the test asks for it.
std::vector<std::uint8_t> StandInImage(const StandInControl& control);

// A record laid out as WINBIO_BIR documents it: the four {Size, Offset} blocks, then the
// header block, the standard data block (ANSI 381) and the vendor data block holding raw, each
// at an offset from the start of the record. The vendor block claims vendorSize bytes. Released
// with delete[]; null when there is no memory.
std::uint8_t* BuildSampleRecord(const std::vector<std::uint8_t>& raw, std::uint32_t vendorSize,
                                SIZE_T& total);
