#pragma once

#include <string>
#include <string_view>

// The station keeps its texts in UTF-8; Windows takes them as UTF-16 through the wide calls,
// so they read right whatever the system's code page is. Invalid input becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
