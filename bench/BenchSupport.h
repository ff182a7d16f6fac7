#pragma once
// What the widget benchmarks share: the process's resident memory and a main that runs the
// benchmarks inside a QApplication (offscreen unless a platform is set).
#include <QApplication>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace lumo::bench {

// Resident memory of this process in KiB (0 when /proc cannot tell).
inline long ResidentKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

inline int RunWidgetBenchmarks(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace lumo::bench
