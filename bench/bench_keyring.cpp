// SPDX-License-Identifier: GPL-3.0-or-later
// What the keyring costs an open and a save: a three-entry bundle saved and opened through the
// user's key store, with its key in the desktop's keyring or in the key file. The keyring case
// needs a private Secret Service, so run both through bench/bench_keyring.sh; run directly, this
// measures the key file alone and never touches the session's own keyring.
//
//   bench/bench_keyring.sh [build folder] [benchmark options]

#include "BenchMain.h"
#include "BenchServices.h"
#include "bundle/BundleFiles.h"
#include "keys/KeyFileStore.h"
#include "keys/UserKeyStore.h"
#include "platform/controls/ListBox.h"
#include "platform/services/CommonDialog.h"
#include "platform/services/FileDialogService.h"
#include "platform/services/MessageService.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace quellmark;

namespace {

struct Bench {
    QTemporaryDir home;
    QTemporaryDir folder;
    testing::ScriptedFileDialogs dialogs;
    testing::RecordingMessages messages;
    UserKeyStore keys;
    CommonDialog dialog{dialogs};
    // Never deleted: the application object is gone by the time statics are destroyed.
    QWidget& window = *new QWidget;
    ListBox* list = new ListBox(&window);
    bool keyring = false;
    bool ready = false;

    Bench() {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", QFile::encodeName(home.path()));
        // Only the private bus that keyring_session.sh made is ever used.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        keyring = !bus.isEmpty() && bus == qgetenv("QUELLMARK_PRIVATE_BUS");
        if (!keyring)
            qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(""));
        window.show();
        fill();
        const qsizetype before = messages.shown.size();
        save();
        // The key must be where this run says it is.
        ready = messages.shown.size() == before + 1 &&
                QFile::exists(KeyFileStore::keyFilePath()) == !keyring;
    }

    QString path() const { return folder.filePath(QStringLiteral("small.bundle")); }
    const char* store() const { return keyring ? "keyring" : "key file"; }
    void fill() {
        list->Clear();
        list->AddItems({QStringLiteral("http://www.example.com/"),
                        QStringLiteral("http://www.example.net/\u00ACmember\u00ACpw-1"),
                        QStringLiteral("http://www.example.org/")});
    }
    void save() {
        dialogs.queueFile(path());
        saveBundle(
            *list, dialog, folder.path() + QLatin1Char('/'), messages, [this] { window.repaint(); },
            keys);
    }
    void open() {
        dialogs.queueFile(path());
        openBundle(*list, dialog, folder.path() + QLatin1Char('/'), messages, keys);
    }
};

Bench& bench() {
    static Bench instance;
    return instance;
}

void BM_SaveSmallBundle(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("the first save did not put its key where expected");
        return;
    }
    b.fill();
    const qsizetype before = b.messages.shown.size();
    for (auto _ : state)
        b.save();
    if (b.messages.shown.size() - before != qsizetype(state.iterations()))
        state.SkipWithError("a save failed");
    state.SetLabel(b.store());
}

void BM_OpenSmallBundle(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("the first save did not put its key where expected");
        return;
    }
    for (auto _ : state) {
        b.list->Clear();
        b.open();
    }
    if (b.list->ListCount() != 3)
        state.SkipWithError("the bundle did not open");
    state.SetLabel(b.store());
}

} // namespace

BENCHMARK(BM_SaveSmallBundle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSmallBundle)->Unit(benchmark::kMillisecond)->UseRealTime();

QUELLMARK_BENCHMARK_MAIN()
