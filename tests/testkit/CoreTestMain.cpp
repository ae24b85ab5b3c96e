#include <QCoreApplication>
#include <gtest/gtest.h>

// Signals, timers, socket notifiers and D-Bus need an application and its event loop.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
