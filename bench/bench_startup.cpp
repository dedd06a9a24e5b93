// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up with the shipped data files, with full ones and with empty ones, in one run, against a
// reference window of plain Qt with the same controls: the window built again and again in one
// process, and whole program starts in fresh child processes of this same binary, which also
// report their peak memory (so the figures do not share a heap).
#include "BenchMain.h"
#include "BenchServices.h"
#include "ReferenceWindow.h"
#include "app/DataFiles.h"
#include "app/Form1.h"
#include "support/FormControls.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace quellmark;

namespace {

constexpr int kLines = 32767;

// About 60 characters a line, as a real catalogue or referral list would have.
QByteArray dataFile(const char* name) {
    QByteArray bytes;
    bytes.reserve(kLines * 64);
    for (int i = 0; i < kLines; ++i) {
        QByteArray line = "http://www.traffic-site-" + QByteArray::number(i) + ".example.com/" +
                          QByteArray(name).left(3) + "/?ref=member";
        line += QByteArray(qMax<qsizetype>(0, 60 - line.size()), 'x');
        bytes += line + "\r\n";
    }
    return bytes;
}

struct DataFolders {
    QTemporaryDir full;
    QTemporaryDir empty;
    const QString shipped = QStringLiteral(QUELLMARK_SOURCE_DATA_DIR);
    qint64 fullBytes = 0;

    DataFolders() {
        for (const char* name : kDataFiles) {
            const QByteArray bytes = dataFile(name);
            fullBytes += bytes.size();
            QFile file(QDir(full.path()).filePath(QLatin1String(name)));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            QFile none(QDir(empty.path()).filePath(QLatin1String(name)));
            none.open(QIODevice::WriteOnly);
        }
    }
};

DataFolders& folders() {
    static DataFolders instance;
    return instance;
}

void startUp(const QString& folder) {
    bench::SilentServices silent;
    auto form = std::make_unique<Form1>(folder, silent.services());
    form->show();
    // Let the first paint happen, lists included.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    benchmark::DoNotOptimize(form.get());
    testing::controlsOf(*form).mnuQuit->trigger();
}

void BM_StartUpEmptyDataFiles(benchmark::State& state) {
    const QString folder = folders().empty.path();
    for (auto _ : state)
        startUp(folder);
}
BENCHMARK(BM_StartUpEmptyDataFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartUpFullDataFiles(benchmark::State& state) {
    const QString folder = folders().full.path();
    for (auto _ : state)
        startUp(folder);
    state.counters["data_bytes"] = static_cast<double>(folders().fullBytes);
}
BENCHMARK(BM_StartUpFullDataFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct ChildRun {
    double seconds = 0;
    long peakKiB = 0;
};

// One whole program start in a fresh process: application object, window, data files, first
// paint. This is the start-up a user waits for.
ChildRun startInChild(const QStringList& arguments) {
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(60000);
    ChildRun run;
    run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    run.peakKiB = child.readAllStandardOutput().trimmed().toLong();
    return run;
}

void processStartUp(benchmark::State& state, const QStringList& arguments) {
    long peak = 0;
    for (auto _ : state) {
        const ChildRun run = startInChild(arguments);
        state.SetIterationTime(run.seconds);
        peak = run.peakKiB;
    }
    state.counters["peak_KiB"] = static_cast<double>(peak);
}

void BM_ProcessStartUpReference(benchmark::State& state) {
    processStartUp(state, {"--reference"});
}
BENCHMARK(BM_ProcessStartUpReference)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_ProcessStartUpShippedDataFiles(benchmark::State& state) {
    processStartUp(state, {"--start-in", folders().shipped});
}
BENCHMARK(BM_ProcessStartUpShippedDataFiles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_ProcessStartUpEmptyDataFiles(benchmark::State& state) {
    processStartUp(state, {"--start-in", folders().empty.path()});
}
BENCHMARK(BM_ProcessStartUpEmptyDataFiles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_ProcessStartUpFullDataFiles(benchmark::State& state) {
    processStartUp(state, {"--start-in", folders().full.path()});
    state.counters["data_KiB"] = static_cast<double>(folders().fullBytes) / 1024.0;
}
BENCHMARK(BM_ProcessStartUpFullDataFiles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

void showReference() {
    ReferenceWindow window;
    window.show();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool reference = argc == 2 && QByteArray(argv[1]) == "--reference";
    if (reference || (argc == 3 && QByteArray(argv[1]) == "--start-in")) {
        if (reference)
            showReference();
        else
            startUp(QString::fromLocal8Bit(argv[2]));
        // VmHWM, not getrusage(): the latter carries the parent's peak across exec.
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                std::printf("%ld\n", line.mid(6).trimmed().split(' ').first().toLong());
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
