// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace handlers on long lists: the cash list can hold 32,767 entries (a whole catalogue
// or bundle file). Each handler and a repaint of the masked list must fit in one frame (16 ms),
// and none may grow faster than the list. Run with e.g.
//   build/bench/bench_workspace --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "BenchMain.h"
#include "BenchServices.h"
#include "app/Form1.h"
#include "keys/UserKeyStore.h"
#include "platform/services/ClipboardService.h"
#include "platform/services/FileDialogService.h"
#include "platform/services/MessageService.h"
#include "platform/services/ShellService.h"
#include "support/FormControls.h"
#include "workspace/SiteEntry.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using namespace quellmark;

namespace {

// Entries with login details, so the list's masking does its full work on every row shown.
QStringList detailedEntries(int count) {
    QStringList entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries << QStringLiteral("http://site%1.example.com/").arg(i) + kEntrySeparator +
                       QStringLiteral("user%1").arg(i) + kEntrySeparator +
                       QStringLiteral("password%1").arg(i);
    return entries;
}

// The real window on an empty program folder, with the cash workspace in front and filled.
class BenchWindow final {
public:
    explicit BenchWindow(int cashEntries)
        : m_form(m_folder.path(), Services{messages, m_dialogs, m_shell, m_clipboard, m_keys}) {
        m_form.show();
        m_controls.Command10->click();
        refill(cashEntries);
    }
    ~BenchWindow() { m_controls.mnuQuit->trigger(); }

    // Looked up once, so that no timed loop looks controls up.
    const testing::FormControls& controls() const { return m_controls; }

    void refill(int count) {
        m_controls.List4->Clear();
        m_controls.List4->AddItems(detailedEntries(count));
        settle();
    }

    // Lets the view finish what the handler left for the event loop (layout, repaint requests).
    static void settle() { QCoreApplication::processEvents(); }

    testing::RecordingMessages messages;

private:
    QTemporaryDir m_folder;
    testing::ScriptedFileDialogs m_dialogs;
    testing::RecordingShell m_shell;
    testing::RecordingClipboard m_clipboard;
    UserKeyStore m_keys;
    Form1 m_form;
    testing::FormControls m_controls = testing::controlsOf(m_form);
};

int entriesOf(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

// "Delete entry" on the first entry: the downward walk visits every entry before it gets there,
// and every later entry moves up one place.
void BM_DeleteEntry(benchmark::State& state) {
    BenchWindow window(entriesOf(state));
    ListBox& list = *window.controls().List4;
    const QString refill = list.List(0);
    for (auto _ : state) {
        state.PauseTiming();
        if (list.ListCount() < entriesOf(state))
            list.AddItem(refill);
        testing::selectEntry(list, 0);
        BenchWindow::settle();
        state.ResumeTiming();

        window.controls().Command15->click();
        BenchWindow::settle();
    }
    if (list.ListCount() != entriesOf(state) - 1)
        state.SkipWithError("the entry was not removed");
    state.SetComplexityN(state.range(0));
}

// "Add" on the last entry: the upward walk visits every entry first.
void BM_AddDetails(benchmark::State& state) {
    BenchWindow window(entriesOf(state));
    const testing::FormControls& controls = window.controls();
    const int last = entriesOf(state) - 1;
    testing::selectEntry(*controls.List4, last);
    controls.Text4->setText(QStringLiteral("new user"));
    controls.Text5->setText(QStringLiteral("new password"));
    BenchWindow::settle();
    for (auto _ : state) {
        controls.Command12->click();
        BenchWindow::settle();
    }
    if (window.messages.shown.size() != qsizetype(state.iterations()) ||
        !controls.List4->List(last).endsWith(QStringLiteral("new password")))
        state.SkipWithError("the details were not written");
    state.SetComplexityN(state.range(0));
}

// Copies that share nothing with the original, as the entries of a list read from a file do.
QStringList ownedCopies(const QStringList& entries) {
    QStringList copies;
    copies.reserve(entries.size());
    for (const QString& entry : entries)
        copies << QString(entry.constData(), entry.size());
    return copies;
}

// "Clear" on a full list; the list owns its entries, so clearing frees every one of them.
void BM_Clear(benchmark::State& state) {
    BenchWindow window(entriesOf(state));
    ListBox& list = *window.controls().List4;
    const QStringList entries = detailedEntries(entriesOf(state));
    for (auto _ : state) {
        state.PauseTiming();
        list.AddItems(ownedCopies(entries));
        testing::selectEntry(list, entriesOf(state) / 2);
        BenchWindow::settle();
        state.ResumeTiming();

        window.controls().Command18->click();
        BenchWindow::settle();
    }
    if (list.ListCount() != 0)
        state.SkipWithError("the list was not emptied");
    state.SetComplexityN(state.range(0));
}

// "Add -->" with the last catalogue entry selected: the upward walk over the whole catalogue.
void BM_AddToBundle(benchmark::State& state) {
    BenchWindow window(0);
    const testing::FormControls& controls = window.controls();
    controls.Command11->click();
    controls.List1->AddItems(detailedEntries(entriesOf(state)));
    testing::selectEntry(*controls.List1, entriesOf(state) - 1);
    BenchWindow::settle();
    for (auto _ : state) {
        state.PauseTiming();
        controls.List2->Clear();
        BenchWindow::settle();
        state.ResumeTiming();

        controls.Command1->click();
        BenchWindow::settle();
    }
    if (controls.List2->ListCount() != 1)
        state.SkipWithError("nothing was added");
    state.SetComplexityN(state.range(0));
}

// One full repaint of the masked cash list, scrolled to its middle.
void BM_PaintMaskedList(benchmark::State& state) {
    BenchWindow window(entriesOf(state));
    ListBox& list = *window.controls().List4;
    list.scrollTo(list.model()->index(entriesOf(state) / 2, 0));
    BenchWindow::settle();
    for (auto _ : state) {
        QPixmap painted = list.grab();
        benchmark::DoNotOptimize(painted);
    }
    state.SetComplexityN(state.range(0));
}

void listSizes(benchmark::internal::Benchmark* bench) {
    for (const int entries : {4096, 8192, 16384, 32767})
        bench->Arg(entries);
    bench->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
}

} // namespace

BENCHMARK(BM_DeleteEntry)->Apply(listSizes);
BENCHMARK(BM_AddDetails)->Apply(listSizes);
BENCHMARK(BM_Clear)->Apply(listSizes);
BENCHMARK(BM_AddToBundle)->Apply(listSizes);
BENCHMARK(BM_PaintMaskedList)->Apply(listSizes);

QUELLMARK_BENCHMARK_MAIN()
