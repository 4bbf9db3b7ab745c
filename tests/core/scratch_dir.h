#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

// A fresh folder per test, named after the test, removed afterwards.
class ScratchDirTest : public testing::Test {
  protected:
    explicit ScratchDirTest(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override {
        // A random tail: the same test may run at once from another build on this machine.
        std::random_device random;
        dir = std::filesystem::path(testing::TempDir()) /
              (m_prefix + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
               std::to_string(random()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;

  private:
    std::string m_prefix;
};
