// The framework is loaded from the system folder only, by the search flag where Windows has it
// and by the full path where it does not (Windows 7 without the loader update). A winbio.dll
// beside the program (the tests' stand-in is there) must never be the one loaded.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win32/winbio_service.h"
#include "tests/win32/program_paths.h"

namespace {

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

class SystemFolderLoad : public ::testing::TestWithParam<bool> {};

TEST_P(SystemFolderLoad, FindsASystemDll) {
    HMODULE module = LoadFromSystemFolder(L"version.dll", GetParam());
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_EQ(_wcsicmp(ModulePath(module).c_str(), (SystemFolder() + L"\\version.dll").c_str()), 0)
        << std::filesystem::path(ModulePath(module)).string();
    FreeLibrary(module);
}

TEST_P(SystemFolderLoad, IgnoresTheDllBesideTheProgram) {
    ASSERT_TRUE(std::filesystem::exists(ProgramBesideTests(L"winbio.dll")));
    ASSERT_FALSE(std::filesystem::exists(SystemFolder() + L"\\winbio.dll"));
    HMODULE module = LoadFromSystemFolder(L"winbio.dll", GetParam());
    EXPECT_EQ(module, nullptr) << std::filesystem::path(ModulePath(module)).string();
    if (module != nullptr) FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Loader, SystemFolderLoad, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SearchFlag" : "FullPathOnWindows7";
                         });

TEST(SystemFolderLoad, ThisSystemHasTheSearchFlag) {
    EXPECT_TRUE(SystemFolderSearchSupported());
}

}  // namespace
