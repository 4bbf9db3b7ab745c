#include <string>
#include <string_view>

#include "app/instance_marker.h"

std::string MarkerNameFromPath(std::string_view executablePath) {
    // Both separators count: a Windows path may reach a portable build and the other way round.
    const std::size_t slash = executablePath.find_last_of("/\\");
    std::string_view file =
        slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string_view::npos) file = file.substr(0, dot);
    return std::string(file);
}
