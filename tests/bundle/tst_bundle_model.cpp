// SPDX-License-Identifier: GPL-3.0-or-later
// Open and Save over a list's entries, with scripted dialogs and the key file of a home of the
// test's own: no window, no widget. What a save writes is what the list held when its file was
// chosen; what an open changes is the list, and only once the file has been read.
#include "bundle/BundleFiles.h"
#include "bundle/BundleMessages.h"
#include "keys/UserKeyStore.h"
#include "platform/models/EntryList.h"
#include "platform/services/CommonDialog.h"
#include "support/BundleFixtures.h"
#include "support/Recorders.h"

#include <QFileInfo>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

using End = KeyringWait::End;

// The user's own store, behind a keyring that is locked until `locked` is set false.
class LockableKeys final : public KeyStore {
public:
    KeyResult findKey(const KeyId& id) override {
        return locked ? KeyResult(unexpected(KeyFailure::UnlockNeeded)) : m_store.findKey(id);
    }
    KeyForSavesResult keyForNewSaves() override {
        return locked ? KeyForSavesResult(unexpected(KeyFailure::UnlockNeeded))
                      : m_store.keyForNewSaves();
    }
    bool locked = false;

private:
    UserKeyStore m_store;
};

// Holds the request's continuation until the test ends the wait.
class HeldWait final : public KeyringWait {
public:
    void waitForUnlock(std::function<void(End)> then) override { m_then = std::move(then); }
    bool waiting() const { return bool(m_then); }
    void end(End how) {
        auto then = std::move(m_then);
        m_then = nullptr;
        then(how);
    }

private:
    std::function<void(End)> m_then;
};

QStringList sample() {
    const QChar sep(0x00AC); // between a site and its details
    return {QStringLiteral("http://caf\u00E9.example/"),
            QStringLiteral("http://b.example/") + sep + QStringLiteral("al \u20AC") + sep +
                QStringLiteral("p\u00FCw"),
            QStringLiteral("http://c.example/path?q=1")};
}

// Everything a test of one open or save needs, in a home of its own.
struct Bench {
    ScopedHome home;
    EffectLog log;
    LoggedMessages messages{log};
    ScriptedFileDialogs dialogs;
    CommonDialog dialog{dialogs};
    LockableKeys keys;
    HeldWait wait;
    QString folder = home.path() + QLatin1Char('/');
    QString file = home.path() + QStringLiteral("/saved.bundle");
    std::function<void()> redraw = [this] {
        log.events << QStringLiteral("redraw");
    };

    void save(EntryList& list) { saveBundle(list, dialog, folder, messages, redraw, keys, &wait); }
    void open(EntryList& list) { openBundle(list, dialog, folder, messages, keys, &wait); }
    QString saved() const { return QStringLiteral("say:File ") + file + QStringLiteral(" saved!"); }
    // The first save in a home, which made the key.
    QString savedUnderANewKey() const { return saved() + newKeyNote(); }
};

} // namespace

class BundleModelTest final : public QObject {
    Q_OBJECT
private slots:
    void savedEntriesOpenAsTheyWere();
    void newKeyIsToldWhereItLives();
    void saveRefusals_data();
    void saveRefusals();
    void failedOpenLeavesTheList();
    void longEntryOpensAndSavesWhole();
    void waitingSave_data();
    void waitingSave();
    void waitingOpen_data();
    void waitingOpen();
};

void BundleModelTest::savedEntriesOpenAsTheyWere() {
    Bench bench;
    EntryList list;
    list.AddItems(sample());
    bench.dialogs.queueFile(bench.file);
    bench.save(list);
    // The window is drawn again as soon as the dialog has gone, before anything is told.
    QCOMPARE(bench.log.events, (QStringList{QStringLiteral("redraw"), bench.savedUnderANewKey()}));

    EntryList opened;
    opened.AddItems({QStringLiteral("http://unsaved.example/")});
    opened.SelectOnly(0);
    bench.log.events.clear();
    bench.dialogs.queueFile(bench.file);
    bench.open(opened);
    QCOMPARE(bench.log.events, QStringList{});
    QCOMPARE(opened.Entries(), sample());
    QCOMPARE(opened.Text(), QString());
}

// Without a keyring, the first save makes the key in the key file and says so, naming the file,
// even when the save itself then fails: the key exists from then on, and the bundles saved with
// it need that file. Later saves use that key and say nothing more of it.
void BundleModelTest::newKeyIsToldWhereItLives() {
    if (newKeyNote().isEmpty())
        QSKIP("this system keeps every key in the key file: a new one is nothing to tell");
    Bench bench;
    EntryList list;
    list.AddItems(sample());
    const QString nowhere = bench.home.path() + QStringLiteral("/no folder/saved.bundle");
    bench.dialogs.queueFile(nowhere);
    bench.save(list);
    QCOMPARE(bench.log.events.size(), 2);
    const QString failed = bench.log.events.back();
    QVERIFY2(failed.startsWith(QStringLiteral("say:Cannot save ") + nowhere), qPrintable(failed));
    const QString told = QStringLiteral("A new bundle key was made and kept in the key file ") +
                         bench.home.keyFile() + QLatin1Char(',');
    QVERIFY2(failed.contains(QStringLiteral(" save again. ") + told), qPrintable(failed));
    QVERIFY2(failed.endsWith(QStringLiteral("Back that file up: bundles saved with its key cannot "
                                            "be opened without it.")),
             qPrintable(failed));
    QVERIFY(QFileInfo::exists(bench.home.keyFile()));

    bench.log.events.clear();
    bench.dialogs.queueFile(bench.file);
    bench.save(list);
    QCOMPARE(bench.log.events, (QStringList{QStringLiteral("redraw"), bench.saved()}));
}

void BundleModelTest::saveRefusals_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("nothing to save: no dialog")
        << QStringList{} << false << QStringList{QStringLiteral("say:Nothing to save!")} << 0;
    QTest::newRow("cancelled: nothing drawn or said") << sample() << true << QStringList{} << 1;
    QTest::newRow("a character no bundle file stores")
        << QStringList{QStringLiteral("http://snow\u2603.example/")} << false
        << QStringList{QStringLiteral("redraw"),
                       QStringLiteral("say:") + saveFailureMessage(QStringLiteral("@file"),
                                                                   SaveFailure::Unrepresentable)}
        << 1;
}

void BundleModelTest::saveRefusals() {
    QFETCH(QStringList, entries);
    QFETCH(bool, cancel);
    QFETCH(QStringList, events);
    QFETCH(int, dialogs);

    Bench bench;
    EntryList list;
    list.AddItems(entries);
    if (cancel)
        bench.dialogs.queueCancel();
    else
        bench.dialogs.queueFile(bench.file);
    bench.save(list);
    events.replaceInStrings(QStringLiteral("@file"), bench.file);
    QCOMPARE(bench.log.events, events);
    QCOMPARE(int(bench.dialogs.shown.size()), dialogs);
    QVERIFY(!QFileInfo::exists(bench.file));
    QCOMPARE(list.Entries(), entries);
}

void BundleModelTest::failedOpenLeavesTheList() {
    Bench bench;
    EntryList list;
    list.AddItems(sample());
    list.SelectOnly(1);
    // The open dialog takes a name that is not there.
    const QString missing = bench.home.path() + QStringLiteral("/missing.bundle");
    bench.dialogs.queueFile(missing);
    bench.open(list);
    QCOMPARE(bench.log.events.size(), 1);
    QVERIFY(bench.log.events.constFirst().contains(missing));
    QCOMPARE(list.Entries(), sample());
    QCOMPARE(list.Text(), sample().at(1));
}

// An entry of megabytes, longer than anything a row shows, reaches the list and the saved file
// whole, every byte of it in place.
void BundleModelTest::longEntryOpensAndSavesWhole() {
    Bench bench;
    constexpr qsizetype kMiB = 1024 * 1024;
    // Euro signs, whose byte the code page maps beyond Latin-1, and a password with an LF of its
    // own, which is part of the line.
    const QByteArray longEntry = "http://long.example/\xAC" + QByteArray(2 * kMiB, '\x80') +
                                 "\xAC" + QByteArray(2 * kMiB, 'Z') + '\n' +
                                 QByteArray(2 * kMiB, 'Z');
    const QString expected = QStringLiteral("http://long.example/") + QChar(0xAC) +
                             QString(2 * kMiB, QChar(0x20AC)) + QChar(0xAC) +
                             QString(2 * kMiB, QLatin1Char('Z')) + QLatin1Char('\n') +
                             QString(2 * kMiB, QLatin1Char('Z'));
    const QByteArray plain = longEntry + "\r\nhttp://b.example/\r\n";
    const QString plainFile = bench.home.path() + QStringLiteral("/plain.bundle");
    writeBytes(plainFile, plain);

    EntryList list;
    bench.dialogs.queueFile(plainFile);
    bench.open(list);
    QCOMPARE(bench.log.events, QStringList{});
    QCOMPARE(list.ListCount(), 2);
    const QString whole = list.List(0);
    QCOMPARE(whole.size(), expected.size());
    QCOMPARE(whole, expected);
    list.SelectOnly(0);
    QCOMPARE(list.Text(), whole);

    bench.dialogs.queueFile(bench.file);
    bench.save(list);
    // The first save in this fresh home makes the bundle key.
    QCOMPARE(bench.log.events, (QStringList{QStringLiteral("redraw"), bench.savedUnderANewKey()}));
    QCOMPARE(decryptedText(readBytes(bench.file)), plain);
}

void BundleModelTest::waitingSave_data() {
    QTest::addColumn<End>("end");
    // @f stands for the file, @k for what is told of the key that the save made
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("written");
    QTest::newRow("unlocked") << End::Unlocked << QStringLiteral("say:File @f saved!@k") << true;
    QTest::newRow("cancelled") << End::CancelledByUser
                               << QStringLiteral("say:") +
                                      saveCancelledMessage(QStringLiteral("@f"))
                               << false;
    QTest::newRow("stayed locked")
        << End::StayedLocked
        << QStringLiteral("say:") +
               saveFailureMessage(QStringLiteral("@f"), SaveFailure::KeyringLocked)
        << false;
    QTest::newRow("service gone") << End::ServiceGone
                                  << QStringLiteral("say:") +
                                         saveFailureMessage(QStringLiteral("@f"),
                                                            SaveFailure::KeyringGone)
                                  << false;
}

void BundleModelTest::waitingSave() {
    QFETCH(End, end);
    QFETCH(QString, said);
    QFETCH(bool, written);

    Bench bench;
    EntryList list;
    list.AddItems(sample());
    bench.keys.locked = true;
    bench.dialogs.queueFile(bench.file);
    bench.save(list);
    QVERIFY(bench.wait.waiting());
    QCOMPARE(bench.log.events, QStringList{QStringLiteral("redraw")});
    // The list changes while the save waits; the save writes what was there when it began.
    list.Clear();
    list.AddItem(QStringLiteral("http://later.example/"));
    bench.keys.locked = false;
    bench.wait.end(end);

    said.replace(QStringLiteral("@f"), bench.file);
    said.replace(QStringLiteral("@k"), newKeyNote());
    QCOMPARE(bench.log.events, (QStringList{QStringLiteral("redraw"), said}));
    QCOMPARE(QFileInfo::exists(bench.file), written);
    if (!written)
        return;
    EntryList opened;
    bench.dialogs.queueFile(bench.file);
    bench.open(opened);
    QCOMPARE(opened.Entries(), sample());
}

void BundleModelTest::waitingOpen_data() {
    QTest::addColumn<End>("end");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("unlocked") << End::Unlocked << true;
    QTest::newRow("cancelled") << End::CancelledByUser << false;
    QTest::newRow("stayed locked") << End::StayedLocked << false;
}

void BundleModelTest::waitingOpen() {
    QFETCH(End, end);
    QFETCH(bool, replaced);

    Bench bench;
    EntryList source;
    source.AddItems(sample());
    bench.dialogs.queueFile(bench.file);
    bench.save(source);
    bench.log.events.clear();

    const QStringList before{QStringLiteral("http://working.example/")};
    EntryList list;
    list.AddItems(before);
    bench.keys.locked = true;
    bench.dialogs.queueFile(bench.file);
    bench.open(list);
    QVERIFY(bench.wait.waiting());
    // The file was read when it was chosen: it may go while the open waits.
    QVERIFY(QFile::remove(bench.file));
    QCOMPARE(list.Entries(), before);
    bench.keys.locked = false;
    bench.wait.end(end);
    QCOMPARE(list.Entries(), replaced ? sample() : before);
    QCOMPARE(bench.log.events.size(), replaced ? 0 : 1);
}

QTEST_GUILESS_MAIN(BundleModelTest)
#include "tst_bundle_model.moc"
