#pragma once

// Readies standard output for the diagnostics of a program built for the GUI subsystem: the
// bytes go out unchanged (UTF-8, line feeds as they are) to wherever the caller redirected
// them; with no redirection, to the console of the parent if it has one.
void PrepareUtf8Stdout();
