#include "App/AppDelegate.h"

#include <gtest/gtest.h>

// Opening the running app again asks for the settings only when the user sees none of its windows;
// the reopen counts as handled either way.
TEST(AppDelegateTest, AReopenWithoutVisibleWindowsAsksForTheSettings) {
    int asked = 0;
    AppDelegate delegate([&asked] { ++asked; });
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
}
