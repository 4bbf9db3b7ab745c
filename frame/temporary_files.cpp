#include "frame/temporary_files.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>

namespace {
constexpr char kPrefix[] = ".veltrin-";
constexpr char kSuffix[] = ".tmp";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;
constexpr std::size_t kHexDigits = 16;
static_assert(kPrefixLength + kHexDigits + kSuffixLength == kTemporaryNameLength);

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
}  // namespace

std::string NewTemporaryName() {
    // A random start per process, then an odd step: the sequence of 2^64 names never repeats
    // within the process, and another process starts somewhere else.
    static const std::uint64_t start = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    static std::atomic<std::uint64_t> sequence{0};
    const std::uint64_t value = start + sequence.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    char name[kTemporaryNameLength + 1];
    std::snprintf(name, sizeof name, "%s%016llx%s", kPrefix, static_cast<unsigned long long>(value),
                  kSuffix);
    return name;
}

bool IsTemporaryName(const std::filesystem::path& fileName) {
    // Compared on the native characters: the name is ASCII, and no conversion can fail.
    const auto& name = fileName.native();
    if (name.size() != kTemporaryNameLength) return false;
    for (std::size_t i = 0; i < kTemporaryNameLength; ++i) {
        const auto c = name[i];
        if (static_cast<std::uint32_t>(c) > 0x7F) return false;
        const char ascii = static_cast<char>(c);
        if (i < kPrefixLength) {
            if (ascii != kPrefix[i]) return false;
        } else if (i < kPrefixLength + kHexDigits) {
            if (!IsLowerHex(ascii)) return false;
        } else if (ascii != kSuffix[i - kPrefixLength - kHexDigits]) {
            return false;
        }
    }
    return true;
}

bool RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return error == std::errc::no_such_file_or_directory;
    const auto staleBefore = std::filesystem::file_time_type::clock::now() - kStaleTemporaryAge;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::directory_entry& entry = *entries;
        if (!IsTemporaryName(entry.path().filename())) continue;
        std::error_code ignored;
        // symlink_status: a link that happens to carry our name was not made by us.
        if (!std::filesystem::is_regular_file(entry.symlink_status(ignored))) continue;
        const auto written = entry.last_write_time(ignored);
        if (ignored || written >= staleBefore) continue;
        std::filesystem::remove(entry.path(), ignored);
    }
    return !error;
}
