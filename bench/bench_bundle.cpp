// SPDX-License-Identifier: GPL-3.0-or-later
// Save and open of a full bundle: 30,001 entries of about 60 characters, the most an open reads.
// Targets: an encrypted open costs at most 1.5x the plain open of the same text, and an open or a
// save of the full bundle takes well under 100 ms. Each run reports the process's peak memory so
// far.
//
//   build/bench/bench_bundle --benchmark_filter=OpenProtected   (one case per process gives the
//                                                               peak of that case alone)

#include "BenchMain.h"
#include "BenchServices.h"
#include "bundle/BundleFiles.h"
#include "bundle/BundleText.h"
#include "keys/UserKeyStore.h"
#include "platform/controls/ListBox.h"
#include "platform/files/AtomicFile.h"
#include "platform/services/CommonDialog.h"
#include "platform/services/FileDialogService.h"
#include "platform/services/MessageService.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/resource.h>

using namespace quellmark;

namespace {

constexpr int kEntries = 30001;

// One home with its own key (Qt's test mode), one folder of bundles, one visible list.
struct Bench {
    QTemporaryDir home;
    QTemporaryDir folder;
    QStringList entries;
    qint64 textBytes = 0;
    testing::ScriptedFileDialogs dialogs;
    testing::RecordingMessages messages;
    UserKeyStore keys;
    CommonDialog dialog{dialogs};
    // Never deleted: the application object is gone by the time statics are destroyed.
    QWidget& window = *new QWidget;
    ListBox* list = new ListBox(&window);

    Bench() {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", QFile::encodeName(home.path()));
        // The key file alone, never the session's real keyring (bench_keyring compares the two).
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(""));
        for (int i = 0; i < kEntries; ++i) {
            entries << QStringLiteral("http://www.example.com/members/join/%1")
                               .arg(i, 6, 10, QChar('0')) +
                           QChar(0xAC) + QStringLiteral("member%1").arg(i % 1000) + QChar(0xAC) +
                           QStringLiteral("pw-%1-Xq7!").arg(i * 7919);
            textBytes += entries.back().size() + 2;
        }
        list->resize(400, 300);
        window.show();
        fill();
        save(path(QStringLiteral("protected.bundle")));
        const EncodedBundleText plain = encodeBundleText(entries);
        writeFileAtomically(path(QStringLiteral("plain.bundle")),
                            QByteArrayView(reinterpret_cast<const char*>(plain.text->data()),
                                           static_cast<qsizetype>(plain.text->size())));
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    void fill() {
        list->Clear();
        list->AddItems(entries);
    }
    void save(const QString& to) {
        dialogs.queueFile(to);
        saveBundle(
            *list, dialog, folder.path() + QLatin1Char('/'), messages, [this] { window.repaint(); },
            keys);
    }
    void open(const QString& from) {
        dialogs.queueFile(from);
        openBundle(*list, dialog, folder.path() + QLatin1Char('/'), messages, keys);
        QCoreApplication::processEvents(); // the list as the user sees it
    }
};

Bench& bench() {
    static Bench instance;
    return instance;
}

void report(benchmark::State& state) {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["entries"] = bench().list->ListCount();
    state.counters["text_MB"] = static_cast<double>(bench().textBytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OpenProtected(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state)
        b.open(b.path(QStringLiteral("protected.bundle")));
    if (b.list->ListCount() != kEntries)
        state.SkipWithError("the protected bundle did not open");
    report(state);
}

void BM_OpenPlain(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state)
        b.open(b.path(QStringLiteral("plain.bundle")));
    if (b.list->ListCount() != kEntries)
        state.SkipWithError("the plain bundle did not open");
    report(state);
}

void BM_SaveProtected(benchmark::State& state) {
    Bench& b = bench();
    b.fill();
    const qsizetype before = b.messages.shown.size();
    for (auto _ : state)
        b.save(b.path(QStringLiteral("saved.bundle")));
    if (b.messages.shown.size() - before != qsizetype(state.iterations()))
        state.SkipWithError("a save failed");
    report(state);
}

// The same save without protection: what the protection adds to a save.
void BM_SavePlain(benchmark::State& state) {
    Bench& b = bench();
    b.fill();
    for (auto _ : state) {
        const EncodedBundleText plain = encodeBundleText(b.list->Entries());
        if (!writeFileAtomically(b.path(QStringLiteral("saved-plain.bundle")),
                                 QByteArrayView(reinterpret_cast<const char*>(plain.text->data()),
                                                static_cast<qsizetype>(plain.text->size()))))
            state.SkipWithError("a plain save failed");
    }
    report(state);
}

} // namespace

BENCHMARK(BM_OpenPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenProtected)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveProtected)->Unit(benchmark::kMillisecond)->UseRealTime();

QUELLMARK_BENCHMARK_MAIN()
