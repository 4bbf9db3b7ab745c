#pragma once

#include <cstdint>
#include <string>

// Why the size rules give a sample of this many bytes no frame: a prime of 5 or more fits no
// shape; any other size makes a frame larger than the frame store.
std::string SampleRefusal(std::uintmax_t bytes);
