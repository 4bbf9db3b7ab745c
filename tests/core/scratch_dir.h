#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <system_error>

// A new folder in the system's temporary folder that no other test, run or checkout has: the
// name ends in random digits and the folder is created, never taken over. Empty when none could
// be made.
inline std::filesystem::path MakeUniqueTestFolder(const std::string& prefix) {
    static std::atomic<unsigned> sequence{0};
    std::random_device random;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%08x%08x-%u", random(), random(), sequence++);
        const std::filesystem::path folder = base / (prefix + suffix);
        if (std::filesystem::create_directory(folder, error)) return folder;
    }
    return {};
}

// The names of what a folder holds.
inline std::set<std::string> NamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace(name.begin(), name.end());
    }
    return names;
}

// A unique folder that lives as long as the object.
class TestFolder {
  public:
    explicit TestFolder(const std::string& prefix) : m_path(MakeUniqueTestFolder(prefix)) {}
    ~TestFolder() {
        std::error_code error;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// A fresh folder per test, removed afterwards.
class ScratchDirTest : public testing::Test {
  protected:
    explicit ScratchDirTest(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override {
        dir = MakeUniqueTestFolder(m_prefix);
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        std::error_code error;
        if (!dir.empty()) std::filesystem::remove_all(dir, error);
    }

    std::filesystem::path dir;

  private:
    std::string m_prefix;
};
