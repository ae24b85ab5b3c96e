#include <QApplication>
#include <gtest/gtest.h>

// Timers, socket notifiers and modal dialogs need an application object; test discovery runs
// this program outside the test environment, so the offscreen platform is chosen here too.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
