// GoogleTest main for the GUI tests: one QApplication for the whole run. Listing the tests (as
// gtest_discover_tests does at build time) needs no display, so no application is made then.
#include <gtest/gtest.h>
#include <QApplication>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
    }
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> application;
    if (!listing) application = std::make_unique<QApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
