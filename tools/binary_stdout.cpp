/*
 * Switches standard output to binary mode on Windows; elsewhere it reports success.
 */
#include "tools/binary_stdout.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

bool SetStdoutBinary() {
#ifdef _WIN32
    return _setmode(_fileno(stdout), _O_BINARY) != -1;
#else
    return true;
#endif
}
