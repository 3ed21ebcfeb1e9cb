#pragma once
// The main() of a benchmark program: App is the Qt application its
// benchmarks need (QCoreApplication, QGuiApplication or QApplication), with
// the window parts offscreen.

#include <QByteArray>

#include <benchmark/benchmark.h>

template <typename App>
int RunBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
