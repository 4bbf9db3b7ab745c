#pragma once

// Developer diagnostics: one line at a time to standard output, UTF-8, through the one narrow
// stream (mixing byte and wide output on a C stream is undefined), flushed at once so the line
// is there even when the process ends abruptly.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void PrintDiagnostic(const char* format, ...);
