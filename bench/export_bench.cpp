// lumo-export: the whole export of a course (reading it the player's way, converting every
// page, the skin and the zip), for the demo courses and a generated course of 500 pages.
// Reports the seconds of one export and the package's size in bytes.
#include "CourseExport.h"
#include "platform/movies/FlashLoader.h"
#include "tests/support/GeneratedCourse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace lumo;

namespace {

QString DemoFolder() { return QStringLiteral(LUMO_BINARY_DIR "/demo"); }

void RunExport(benchmark::State &state, const QString &programFolder, const QString &course)
{
    exporter::ExportRequest request;
    request.programFolder = programFolder;
    request.course = course;
    request.ruffleFolder = movies::RuffleFolder(programFolder);
    QTemporaryDir out;
    const QString zip = out.filePath(QStringLiteral("package.zip"));
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        QString error;
        const auto package = exporter::BuildPackage(request, error);
        if (!package || !exporter::WritePackage(*package, request.version, zip, error, &bytes)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        pages = package->course.value(QStringLiteral("pageCount")).toInt();
    }
    state.counters["package_bytes"] = double(bytes);
    state.counters["pages"] = pages;
}

void BM_ExportDemoCourse(benchmark::State &state, const char *course)
{
    if (!QFileInfo::exists(DemoFolder() + QStringLiteral("/") + QLatin1String(course) + QStringLiteral("_PCK"))) {
        state.SkipWithError("the demo program folder is not built (cmake --build build --target lumo_demo)");
        return;
    }
    RunExport(state, DemoFolder(), QLatin1String(course));
}
BENCHMARK_CAPTURE(BM_ExportDemoCourse, Coffee_Brewing, "Coffee_Brewing")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ExportDemoCourse, Tea_Brewing, "Tea_Brewing")->Unit(benchmark::kMillisecond)->Iterations(5);

// 10 modules of 7 topics of 7 pages, and a test page each: 500 pages, beside the demo's skin.
void BM_Export500PageCourse(benchmark::State &state)
{
    QTemporaryDir dir;
    const test::CourseShape shape{10, 7, 7, 10, 0};
    test::WriteGeneratedCourse(dir.path(), QStringLiteral("Long"), shape);
    if (QFileInfo::exists(DemoFolder() + QStringLiteral("/GUIimages")))
        QFile::link(DemoFolder() + QStringLiteral("/GUIimages"), dir.filePath(QStringLiteral("GUIimages")));
    RunExport(state, dir.path(), QStringLiteral("Long"));
}
BENCHMARK(BM_Export500PageCourse)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
