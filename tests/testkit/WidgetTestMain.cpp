#include <QApplication>
#include <gtest/gtest.h>

// Widgets, timers, socket notifiers and modal dialogs need an application object. Test discovery
// runs the program outside the tests' environment, so the offscreen platform is chosen here too
// unless a platform is asked for.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
