#pragma once

// Standard output passes every byte unchanged (Windows would otherwise turn "\n" into "\r\n").
bool SetStdoutBinary();
