#pragma once

// The stand-in's two files in the folder the test names (winbio_standin_control.h).
#include <windows.h>

#include "tests/win32/winbio_standin_control.h"

// What the test asks for now: the defaults when there is no control file; a file caught while
// the test rewrites it is read again.
StandInControl ReadControl();

// Appends one line to the call log; the format takes up to two unsigned long values.
void Log(const char* format, unsigned long a = 0, unsigned long b = 0);
