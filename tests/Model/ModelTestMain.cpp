#include <QGuiApplication>
#include <gtest/gtest.h>

// The model draws with fonts and delivers queued steps, so every test runs under a GUI
// application; test discovery runs this program outside the test environment, so the offscreen
// platform is chosen here too when there is no display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
