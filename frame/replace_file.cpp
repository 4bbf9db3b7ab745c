#include "frame/replace_file.h"

#include <cerrno>
#include <fstream>

#include "frame/temporary_files.h"

namespace fs = std::filesystem;

namespace {
// As the system counts links on one path before it gives up.
constexpr int kMostLinksFollowed = 40;

std::error_code LastSystemError() {
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

// The path a symbolic link chain ends at (the path itself when it is no link), and what is
// there: not_found when nothing is.
bool FollowLinks(fs::path& path, fs::file_status& status, std::error_code& reason) {
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        status = fs::symlink_status(path, reason);
        if (reason && reason != std::errc::no_such_file_or_directory) return false;
        reason.clear();
        if (!fs::is_symlink(status)) return true;
        const fs::path link = fs::read_symlink(path, reason);
        if (reason) return false;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    reason = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return false;
}

// Opens the existing or new file and writes the parts; the file is closed on every path.
bool WriteAll(const fs::path& file, std::initializer_list<std::span<const std::uint8_t>> parts,
              std::error_code& reason) {
    errno = 0;
    // Unbuffered: each part goes straight to the system, with no buffer to allocate per file.
    std::ofstream out;
    out.rdbuf()->pubsetbuf(nullptr, 0);
    out.open(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        reason = LastSystemError();
        return false;
    }
    for (const auto part : parts) {
        errno = 0;
        if (!out.write(reinterpret_cast<const char*>(part.data()),
                       static_cast<std::streamsize>(part.size()))) {
            reason = LastSystemError();
            return false;
        }
    }
    errno = 0;
    out.close();
    if (out.fail()) {
        reason = LastSystemError();
        return false;
    }
    return true;
}

}  // namespace

bool ReplaceRegularFileContents(const fs::path& target,
                                std::initializer_list<std::span<const std::uint8_t>> parts,
                                std::error_code& reason) {
    reason.clear();
    if (!target.has_filename()) {
        reason = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    const fs::path temporary = target.parent_path() / NewTemporaryName();
    std::error_code ignored;
    if (!WriteAll(temporary, parts, reason)) {
        fs::remove(temporary, ignored);
        return false;
    }
    fs::rename(temporary, target, reason);
    if (reason) {
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

bool ReplaceFileContents(const fs::path& target,
                         std::initializer_list<std::span<const std::uint8_t>> parts,
                         std::error_code& reason) {
    reason.clear();
    if (target.empty() || !target.has_filename()) {
        reason = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    // What the name leads to, as the system itself follows it.
    const fs::file_status reached = fs::status(target, reason);
    if (reason && reason != std::errc::no_such_file_or_directory) return false;
    reason.clear();
    if (fs::is_directory(reached)) {
        reason = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    // A device or FIFO is a channel, not a file to keep whole: what was written to it is gone
    // already, and replacing it would break whoever else uses it.
    if (fs::exists(reached) && !fs::is_regular_file(reached)) {
        return WriteAll(target, parts, reason);
    }

    fs::path destination = target;
    fs::file_status status;
    if (!FollowLinks(destination, status, reason)) return false;
    // A link the system follows but whose text names no path (/proc/self/fd/1 to a pipe or to
    // a deleted file) leaves no folder to rename in: what it reaches is written through.
    if (fs::exists(reached) && !fs::is_regular_file(status)) {
        return WriteAll(target, parts, reason);
    }
    return ReplaceRegularFileContents(destination, parts, reason);
}

bool ReplaceFileContents(const fs::path& target,
                         std::initializer_list<std::span<const std::uint8_t>> parts) {
    std::error_code ignored;
    return ReplaceFileContents(target, parts, ignored);
}
