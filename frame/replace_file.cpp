#include "frame/replace_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace {
// Two writers, in this process or another, must never share a temporary name.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
    static const std::uint64_t processSalt = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    static std::atomic<std::uint64_t> sequence{0};
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%016llx.%llx.tmp",
                  static_cast<unsigned long long>(processSalt),
                  static_cast<unsigned long long>(sequence.fetch_add(1)));
    std::filesystem::path temporary = target;
    temporary += suffix;
    return temporary;
}

bool WriteAll(const std::filesystem::path& file,
              std::initializer_list<std::span<const std::uint8_t>> parts) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const auto part : parts) {
        out.write(reinterpret_cast<const char*>(part.data()),
                  static_cast<std::streamsize>(part.size()));
    }
    out.close();
    return !out.fail();
}
}  // namespace

bool ReplaceFileContents(const std::filesystem::path& target,
                         std::initializer_list<std::span<const std::uint8_t>> parts) {
    if (target.empty() || !target.has_filename()) return false;
    const std::filesystem::path temporary = TemporaryNameBeside(target);
    std::error_code error;
    if (!WriteAll(temporary, parts)) {
        const int cause = errno;  // the clean-up below must not replace it
        std::filesystem::remove(temporary, error);
        errno = cause;
        return false;
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        const int cause = error.value();
        std::filesystem::remove(temporary, error);
        errno = cause;
        return false;
    }
    return true;
}
