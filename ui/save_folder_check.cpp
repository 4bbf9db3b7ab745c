#include "ui/save_folder_check.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "frame/temporary_files.h"

std::string PrepareSaveFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return "not a folder that can be made";
    // Named as our temporaries are: unique, and swept as stale should it ever stay behind.
    const std::filesystem::path probe = folder / NewTemporaryName();
    errno = 0;
    std::ofstream file(probe, std::ios::binary);
    if (!file) {
        const int cause = errno != 0 ? errno : EACCES;
        return "cannot create a file in it: " + std::generic_category().message(cause);
    }
    file.close();
    std::filesystem::remove(probe, error);
    return {};
}
