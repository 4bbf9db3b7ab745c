// Stands in front of the C library's fopen64: defined in the test program, it is the one the
// dynamic linker binds for every library in the process, and it passes each call on to the
// next definition after running the armed action.
#include "tests/core/file_open_hook.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace {
std::mutex g_hookMutex;
std::string g_hookFile;
std::function<void()> g_hookAction;
}  // namespace

void BeforeNextOpen(const std::filesystem::path& file, std::function<void()> action) {
    std::lock_guard lock(g_hookMutex);
    g_hookFile = file.string();
    g_hookAction = std::move(action);
}

extern "C" FILE* fopen64(const char* name, const char* mode) {
    using Open = FILE* (*)(const char*, const char*);
    static const auto next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "fopen64"));
    std::function<void()> action;
    {
        std::lock_guard lock(g_hookMutex);
        if (g_hookAction && name != nullptr && g_hookFile == name) {
            action = std::exchange(g_hookAction, {});
        }
    }
    if (action) action();
    return next(name, mode);
}
