#include <QGuiApplication>
#include <benchmark/benchmark.h>

// Drawing the menu-bar image needs fonts, so the benchmarks run under a GUI application
// (QT_QPA_PLATFORM=offscreen where there is no display).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
