// SPDX-License-Identifier: GPL-3.0-or-later
// One very long entry in a bundle: a plain bundle file of one line, opened with the window's
// Open button, the window's first paint after it, and one click on the row, which selects it and
// repaints it. Each should cost a few milliseconds beyond reading the file, whatever the entry's
// length: a row is drawn and read out from its first characters only. The entry is either a site
// alone or a site with a long password; the longest is 60 MiB, in a file under the 64 MiB that an
// open accepts. Also scrolling a page at a time through a bundle of 60 entries of 1 MiB. Run with
// e.g.
//   build/bench/bench_long_entry --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "BenchMain.h"
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "support/Input.h"
#include "workspace/SiteEntry.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <sys/resource.h>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

enum Shape { kSiteAlone, kLongPassword };

constexpr qsizetype kMiB = 1024 * 1024;

QByteArray longEntry(qsizetype bytes, Shape shape) {
    QByteArray entry = shape == kSiteAlone ? QByteArray("http://www.example.com/")
                                           : QByteArray("http://www.example.com/\xAC"
                                                        "alice\xAC");
    const qsizetype start = entry.size();
    entry.resize(bytes);
    for (qsizetype i = start; i < bytes; ++i)
        entry[i] = char('a' + i % 26);
    return entry;
}

// The window on a program folder of its own, with the bundle file beside it.
struct Bench {
    ScopedHome home;
    FormFixture fixture;
    Form1& form;
    FormControls controls;
    QString file;
    qsizetype entryLength;

    Bench(qsizetype bytes, Shape shape, int entries = 1)
        : form(fixture.open())
        , controls(controlsOf(form))
        , file(fixture.folder() + QStringLiteral("/long.bundle"))
        , entryLength(bytes) {
        const QByteArray line = longEntry(bytes, shape) + "\r\n";
        QByteArray text;
        text.reserve(line.size() * entries);
        for (int i = 0; i < entries; ++i)
            text += line;
        fixture.writeFile(QStringLiteral("long.bundle"), text);
    }

    void open() {
        fixture.fileDialogs.queueFile(file);
        click(controls.Command4);
        settle();
    }

    static void settle() { QCoreApplication::processEvents(); }
};

double millisecondsSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_OpenPaintClick(benchmark::State& state) {
    Bench b(state.range(0) * kMiB, Shape(state.range(1)));
    ListBox* list = b.controls.List2;
    double open = 0, paint = 0, press = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->Clear();
        Bench::settle();
        b.fixture.fileDialogs.queueFile(b.file);
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        click(b.controls.Command4);
        Bench::settle();
        open += millisecondsSince(timer);

        timer.restart();
        b.form.repaint();
        paint += millisecondsSince(timer);

        timer.restart();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        Bench::settle();
        press += millisecondsSince(timer);
    }
    if (list->ListCount() != 1 || list->Text().size() != b.entryLength)
        state.SkipWithError("the entry did not open whole, or the click did not select it");
    const auto perRun = [&](double total) {
        return benchmark::Counter(total / double(state.iterations()));
    };
    state.counters["open_ms"] = perRun(open);
    state.counters["paint_ms"] = perRun(paint);
    state.counters["click_ms"] = perRun(press);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// What assistive technology is told of the row: its text, as a screen reader asks for it.
void BM_RowReadOut(benchmark::State& state) {
    Bench b(state.range(0) * kMiB, Shape(state.range(1)));
    ListBox* list = b.controls.List2;
    b.open();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    qsizetype read = 0;
    for (auto _ : state) {
        const QString name = view->tableInterface()->cellAt(0, 0)->text(QAccessible::Name);
        read = name.size();
        benchmark::DoNotOptimize(name);
    }
    if (list->ListCount() != 1)
        state.SkipWithError("the entry did not open");
    state.counters["characters_read"] = double(read);
}

// One step of scrolling, as a click on the scroll bar's track gives it, and its repaint.
void BM_ScrollPage(benchmark::State& state) {
    constexpr int kEntries = 60;
    Bench b(kMiB, kLongPassword, kEntries);
    ListBox* list = b.controls.List2;
    b.open();
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() < bar->maximum() ? bar->value() + bar->pageStep() : 0);
        list->viewport()->repaint();
    }
    if (list->ListCount() != kEntries || bar->maximum() == 0)
        state.SkipWithError("the entries did not open");
    state.counters["rows_shown"] = double(bar->pageStep());
}

void sizes(benchmark::internal::Benchmark* bench) {
    for (const int shape : {kSiteAlone, kLongPassword})
        for (const int mebibytes : {1, 4, 16, 60})
            bench->Args({mebibytes, shape});
    bench->ArgNames({"MiB", "password"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_OpenPaintClick)->Apply(sizes);
BENCHMARK(BM_RowReadOut)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond)->UseRealTime();

QUELLMARK_BENCHMARK_MAIN()
