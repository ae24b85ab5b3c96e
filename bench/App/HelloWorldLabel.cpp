// The yardstick of the app's start-up and memory: the smallest Qt Widgets program that shows
// something, one label. It reports the moment its label is shown with the same line the app
// prints for its status item (QUORVEL_TRACE_STARTUP=1), so bench/App/measure_app.py times both
// alike.
#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Hello, world"));
    label.show();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("status-item-shown %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stdout);
    return QApplication::exec();
}
