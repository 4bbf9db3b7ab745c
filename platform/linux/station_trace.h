#pragma once

#include <string_view>

// Developer trace on standard error, switched on by VELTRIN_TRACE=1: one line per event,
// "veltrin-trace <monotonic ms> <event>", so tests and measurements outside the process can see
// the first paint, each picture shown and a raise asked for by a second copy.
bool TraceEnabled();
void Trace(std::string_view event);
