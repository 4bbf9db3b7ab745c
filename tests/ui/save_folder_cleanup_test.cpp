// A save folder handed to the dialog loses the frames a killed station left half-written.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/ui/dialog_fixture.h"

namespace {
TEST(SaveFolder, StaleTemporariesGoWhenTheDialogIsGivenItsFolder) {
    DialogHarness h;
    const std::filesystem::path folder = FreshTestFolder("cleanup");
    // A file named like a temporary and one named like a saved frame sit side by side in a fresh
    // folder.
    const std::filesystem::path stale = folder / ".veltrin-00000000deadbeef.tmp";
    const std::filesystem::path saved = folder / "frame-20260101-000000-000-000001.bmp";
    for (const auto& file : {stale, saved}) std::ofstream(file) << "frame";
    // Both files are given the same age, an hour old, so only their names tell them apart.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(stale, old);
    std::filesystem::last_write_time(saved, old);

    // Handing the folder to the dialog is the only step between setup and the checks, so that step
    // is what removes the temporary and keeps the frame.
    h.Dialog().SetSaveFolder(folder);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(saved));
    std::filesystem::remove_all(folder);
}
}  // namespace
