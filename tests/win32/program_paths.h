#pragma once

#include <windows.h>

#include <string>

// A program of the build beside the running test program (all of them land in bin/).
inline std::wstring ProgramBesideTests(const std::wstring& name) {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}
