#include <QGuiApplication>
#include <gtest/gtest.h>

// The desktop's services need the GUI application (its palette, its link handlers) and its event
// loop; test discovery runs this program outside the test environment, so offscreen is set here.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
