// main() for the window's benchmarks: a QApplication on the offscreen platform (unless
// QT_QPA_PLATFORM names another), then every benchmark the command line selects.
#pragma once

#include <QApplication>
#include <QtGlobal>
#include <benchmark/benchmark.h>

namespace rmanova::bench {

inline int runWindowBenchmarks(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace rmanova::bench
