// Reads a large compiled file back and works on it: compiled files of 10,000, 100,000 and
// 1,000,000 lines (drilling strokes with several spindles, routed contours with lines and
// arcs, saw cuts), from the file on disk to the estimate, the travel check, the preview's
// picture model and (in the build with Qt) its pictures. Reports lines per second, bytes a
// piece of the picture model and the peak resident memory of the process.
//
// The whole road on a generated routing program (bench/routing_program.py) is measured with
// kvn-compile --preview and the station by hand.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "compiler/CompiledFile.h"
#include "machine/MachineSetup.h"
#include "toolpath/CompileReport.h"
#include "toolpath/CycleTime.h"
#include "toolpath/SceneBuilder.h"
#include "toolpath/Toolpath.h"
#include "toolpath/TravelCheck.h"

#ifdef KVN_BENCH_PICTURES
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "draw/PictureFiles.h"
#include "draw/SceneRenderer.h"
#endif

namespace {

std::string MakeCompiled(int lines) {
    std::string text = "\r\nP1= 1 M1\r\nP31=40\r\n";
    for (int i = 0; i < lines - 4; ++i) {
        const int x = 50 + (i * 7) % 1800, y = 450 + (i * 13) % 700;
        const std::string p = "X" + std::to_string(x) + ".0Y" + std::to_string(y) + ".0";
        switch (i % 8) {
        case 0:
            text += "G81U-114.0" + p + "Z-76.0F3000A31\r\n";
            break;
        case 1:
            text += "G81U-114.0" + p + "Z-76.0A126976\r\n";
            break;
        case 2:
            text += "G88U-133.0" + p + "Z-102.0R6F6000S18B8\r\n";
            break;
        case 3:
        case 4:
            text += "G1 " + p + "Z-102.0F6000\r\n";
            break;
        case 5:
            text += "G2 " + p + " I20 J0Z-102.0F6000B1\r\n";
            break;
        case 6:
            text += "G03R 25" + p + "Z-102.0F 6000\r\n";
            break;
        default:
            text += "G85U-73.0" + p + "Z-44.0Q" + std::to_string(x + 400) + ".0F8000B4\r\n";
            break;
        }
    }
    return text + "-END-\r\n";
}

double PeakMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A compiled file of `lines` lines on disk for the life of the benchmark; the file named by
// KVN_BENCH_COMPILED in its place when set (a compiled routing program, say).
struct CompiledFixture {
    explicit CompiledFixture(int lines, const char* what) {
        if (const char* given = std::getenv("KVN_BENCH_COMPILED")) {
            path = given;
            keep = true;
        } else {
            path = std::filesystem::temp_directory_path() /
                   ("kvn_bench_" + std::string(what) + "_" + std::to_string(::getpid()) + "_" +
                    std::to_string(lines) + ".CP1");
            std::ofstream(path, std::ios::binary) << MakeCompiled(lines);
        }
        machine.tools = kvn::ToolTable(40);
        machine.limits.NegLim[0] = machine.limits.NegLim[1] = -100;
        machine.limits.PosLim[0] = machine.limits.PosLim[1] = 3000;
    }
    ~CompiledFixture() {
        if (!keep) std::filesystem::remove(path);
    }
    std::filesystem::path path;
    bool keep = false;
    kvn::MachineSetup machine;
};

size_t ScenePieces(const kvn::PreviewScene& s) {
    size_t n = s.holes.size() + s.edges.size();
    for (const auto& p : s.paths)
        n += p.points.size() - 1;
    return n;
}

size_t SceneBytes(const kvn::PreviewScene& s) {
    size_t n = s.holes.capacity() * sizeof(kvn::SceneHole) +
               s.edges.capacity() * sizeof(kvn::SceneEdgeStroke) +
               s.paths.capacity() * sizeof(kvn::ScenePath) + s.compiledLines.Bytes();
    for (const auto& p : s.paths)
        n += p.points.capacity() * sizeof(kvn::ScenePoint) +
             (p.lines.capacity() + p.sourceLines.capacity()) * sizeof(int);
    return n;
}

// The preview's model: the compiled file read straight into the picture (with the estimate
// and the checks of its legend), no moves kept.
void BM_ReadPictureModel(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    CompiledFixture f(lines, "model");
    size_t pieces = 0, bytes = 0;
    for (auto _ : state) {
        auto text = kvn::CompiledLineBlock::Read(f.path.string());
        const kvn::PreviewScene scene =
            kvn::BuildProgramScene(f.machine, "BENCH", 1, std::move(*text));
        pieces = ScenePieces(scene);
        bytes = SceneBytes(scene);
        benchmark::DoNotOptimize(pieces);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["bytes_per_piece"] = static_cast<double>(bytes) / static_cast<double>(pieces);
    state.counters["model_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_rss_MB"] = PeakMB();
}

// The estimate and the travel and panel checks of a compiled file, streamed: no moves kept.
void BM_ReviewStreamed(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    CompiledFixture f(lines, "review");
    for (auto _ : state) {
        const auto text = kvn::CompiledLineBlock::Read(f.path.string());
        const kvn::CompiledReview review = kvn::ReviewText(f.machine, "BENCH", 1, *text);
        benchmark::DoNotOptimize(review.seconds);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["peak_rss_MB"] = PeakMB();
}

#ifdef KVN_BENCH_PICTURES
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "bench_toolpath";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// The preview window's picture (1000 by 650) of a large program: the first one fitted, then
// one wheel step in (the view zoomed by 1.25 about the middle) and one drag (60 pixels), each
// drawn whole as the worker draws it; and the stand-in the window shows at once while the
// worker draws: the last picture moved and scaled.
void BM_Picture(benchmark::State& state) {
    App();
    const int lines = static_cast<int>(state.range(0));
    const int step = static_cast<int>(state.range(1)); // 0 fit, 1 zoom, 2 pan, 3 stand-in
    CompiledFixture f(lines, "picture");
    const kvn::PreviewScene scene = kvn::BuildProgramScene(
        f.machine, "BENCH", 1, std::move(*kvn::CompiledLineBlock::Read(f.path.string())));
    const QSize size(1000, 650);
    kvn::ViewTransform view = kvn::FittedView(scene, size);
    if (step == 1) view.ZoomAbout(QPointF(500, 325), 1.25);
    if (step == 2) view.Pan(QPointF(60, 0));
    QImage last(size, QImage::Format_ARGB32_Premultiplied);
    if (step == 3) {
        QPainter p(&last);
        kvn::RenderBase(p, scene, view, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    for (auto _ : state) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        if (step == 3) {
            p.fillRect(image.rect(), Qt::white);
            p.setTransform(QTransform(1.25, 0, 0, 1.25, -125, -81));
            p.drawImage(QPointF(0, 0), last);
        } else {
            kvn::RenderBase(p, scene, view, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["peak_rss_MB"] = PeakMB();
}
#endif

void BM_ReadAndEstimate(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const auto path =
        std::filesystem::temp_directory_path() /
        ("kvn_bench_toolpath_" + std::to_string(::getpid()) + "_" + std::to_string(lines) + ".CP1");
    std::ofstream(path, std::ios::binary) << MakeCompiled(lines);
    kvn::MachineSetup machine;
    machine.tools = kvn::ToolTable(40);
    const kvn::MotionSettings settings;
    double total = 0;
    for (auto _ : state) {
        auto compiled = kvn::ReadCompiledLines(path.string());
        const kvn::Toolpath toolpath = kvn::ReadToolpath(std::move(*compiled), machine, 1);
        total = kvn::EstimateCycleTime(toolpath, settings).total;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["estimate_h"] = total / 3600;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::remove(path);
}

} // namespace

// The estimate alone, as the progress of a running entry asks for it: no moves kept.
void BM_EstimateOnly(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const auto path =
        std::filesystem::temp_directory_path() /
        ("kvn_bench_estimate_" + std::to_string(::getpid()) + "_" + std::to_string(lines) + ".CP1");
    std::ofstream(path, std::ios::binary) << MakeCompiled(lines);
    kvn::MachineSetup machine;
    machine.tools = kvn::ToolTable(40);
    const kvn::MotionSettings settings;
    for (auto _ : state) {
        const auto compiled = kvn::ReadCompiledLines(path.string());
        benchmark::DoNotOptimize(kvn::EstimateCycleTime(*compiled, machine, settings).total);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::remove(path);
}

BENCHMARK(BM_EstimateOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewStreamed)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPictureModel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#ifdef KVN_BENCH_PICTURES
BENCHMARK(BM_Picture)
    ->ArgsProduct({{1000000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
#endif
BENCHMARK(BM_ReadAndEstimate)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
