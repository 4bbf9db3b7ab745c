#include <gtest/gtest.h>

#include <set>

#include "ui/control_table.h"

namespace {
// What a host relies on when it builds the windows from the table.
TEST(ControlTable, EveryControlIsAChildAndStartsAsTheTemplateSays) {
    for (const DialogSpec* dialog : {&kMainDialog, &kAboutDialog}) {
        std::set<int> ids;
        for (const ControlSpec& control : dialog->controls) {
            EXPECT_TRUE(control.style & style::WS_CHILD) << control.name;
            if (control.id != IDC_STATIC_) {
                EXPECT_TRUE(ids.insert(control.id).second) << control.name;
            }
            const bool templateVisible = (control.style & style::WS_VISIBLE) != 0;
            // Only the report-import button is hidden after being visible in the template.
            if (control.id == IDC_OPEN_DATA) {
                EXPECT_TRUE(templateVisible && !control.visibleAtStart);
            } else {
                EXPECT_EQ(templateVisible, control.visibleAtStart) << control.name;
            }
            EXPECT_LE(control.x + control.cx, dialog->cx) << control.name;
            EXPECT_LE(control.y + control.cy, dialog->cy) << control.name;
        }
    }
    EXPECT_EQ(FindControl(kMainDialog, IDC_BANNER)->text, std::string("Static"));
    EXPECT_EQ(FindControl(kMainDialog, 1004), nullptr);
}
}  // namespace
