/*
 * Tests how the app derives its marker name and how it starts as a single copy. MarkerNameFromPath
 * drops the directory, with either slash kind, and only the last extension. InitInstance claims
 * the marker and runs the dialog callback only when the claim succeeds; otherwise it raises the
 * running copy. Either way it returns false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/veltrin_app.h"
#include "tests/ui/fake_marker.h"

TEST(MarkerName, IsTheFileNameWithoutDirectoryAndExtension) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {R"(C:\Program Files\Veltrin\Veltrin.exe)", "Veltrin"},
        {"/usr/local/bin/veltrin", "veltrin"},
        {"build/bin/Veltrin.test.exe", "Veltrin.test"},
        {R"(D:\tools/mixed\Station.EXE)", "Station"},
        {"Veltrin", "Veltrin"},
        {"dir.with.dots/veltrin", "veltrin"},
    };
    for (const auto& c : cases) EXPECT_EQ(MarkerNameFromPath(c.path), c.name) << c.path;
}

TEST(InitInstance, FirstCopyRunsTheDialogAndEnds) {
    FakeMarker marker;
    int runs = 0;
    // The third argument is the callback InitInstance runs; runs counts its calls.
    CVeltrinApp app(marker, "Veltrin", [&] { ++runs; });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(marker.Calls(), std::vector<std::string>{"claim Veltrin"});
}

TEST(InitInstance, SecondCopyRaisesTheRunningCopyWithoutRunningADialog) {
    FakeMarker marker(true);
    int runs = 0;
    CVeltrinApp app(marker, "Veltrin", [&] { ++runs; });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(marker.Calls(), (std::vector<std::string>{"claim Veltrin", "raise Veltrin"}));
}
