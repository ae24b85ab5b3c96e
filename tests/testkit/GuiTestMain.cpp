#include <QGuiApplication>
#include <gtest/gtest.h>

// Drawing with fonts and delivering queued steps need a GUI application. Test discovery runs the
// program outside the tests' environment, so the offscreen platform is chosen here too unless a
// platform is asked for.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
