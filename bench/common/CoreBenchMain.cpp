#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The benchmarks of code without windows run under one core application, whose event loop their
// timers, sockets and child processes need.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
