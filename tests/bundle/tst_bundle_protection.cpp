/*
 * Saves bundles through the window's own buttons, then damages the file or the key behind it and
 * checks that opening leaves the list as it was. A test makes a ScopedHome first, which decides
 * where the key is found, and then a SavedBundle, which saves a good bundle and leaves a marker
 * entry in the list. File tests alter a copy of the saved bytes; key tests offer the bytes
 * unchanged after tampering with the key or switching homes. Several finish by opening the
 * untouched bundle, to show that the damage caused the refusals.
 */
#include "bundle/BundleProtection.h"
#include "support/BundleFixtures.h"
#include "support/BundleWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// Offsets in a protected file: the 22-byte first line, the algorithm byte, the key id.
constexpr int kVersionOffset = 19;
// The first line is a zero byte, "Quellmark bundle v1" and CR LF: the zero byte is at 0, the
// version digit at 19, CR LF at 20 and 21, so the algorithm byte follows at 22.
constexpr int kAlgorithmOffset = 22;

// A window with a small protected bundle saved under the current home, and a list that a refused
// open must leave alone.
struct SavedBundle {
    FormFixture fixture;
    QString path;
    // The file as it was saved. Tests damage copies of it, so it stays good for the next round.
    QByteArray bytes;

    // Needs a ScopedHome already in place, since the save uses the key of the current home. The
    // default is a single entry ending in "secret", which is what opens() looks for.
    explicit SavedBundle(const QStringList& entries = {QStringLiteral("http://example.com/") +
                                                       QChar(0xAC) + "me" + QChar(0xAC) +
                                                       "secret"}) {
        Form1& form = fixture.open();
        form.List2->AddItems(entries);
        path = QDir(fixture.folder()).filePath(QStringLiteral("saved.bundle"));
        fixture.fileDialogs.queueFile(path);
        click(form.Command5);
        bytes = readBytes(path);
        form.List2->Clear();
        // The marker that openLeavesListAlone() compares against; an open that got through would
        // replace it.
        form.List2->AddItem(QStringLiteral("unsaved work"));
        // The save itself reports a message, which would make the later checks for an empty
        // message list fail.
        fixture.messages.shown.clear();
    }

    // Opens `file` through the real button; true when the list and the messages stayed as they
    // were.
    bool openLeavesListAlone(const QByteArray& file) {
        // A file of its own, so that saved.bundle stays intact for opens().
        const QString damaged = QDir(fixture.folder()).filePath(QStringLiteral("damaged.bundle"));
        writeBytes(damaged, file);
        fixture.fileDialogs.queueFile(damaged);
        click(fixture.form().Command4);
        return fixture.form().List2->Entries() == QStringList{QStringLiteral("unsaved work")} &&
               fixture.messages.shown.isEmpty();
    }

    // Opens the untouched bundle, and works only with the default entry. A success replaces the
    // marker in the list, so call it after the last openLeavesListAlone().
    bool opens() {
        fixture.fileDialogs.queueFile(path);
        click(fixture.form().Command4);
        return fixture.form().List2->ListCount() == 1 &&
               fixture.form().List2->List(0).endsWith(QStringLiteral("secret"));
    }
};

// Takes the bytes by value, so the caller's array is not changed. The offset must lie inside the
// array.
QByteArray withByte(QByteArray bytes, int offset, char value) {
    bytes[offset] = value;
    return bytes;
}

} // namespace

class BundleProtection final : public QObject {
    Q_OBJECT

private slots:
    void anotherUsersKeyCannotOpen();
    void everyTruncationIsRefused();
    void everySingleByteFlipIsRefused();
    void unknownVersionOrAlgorithmIsRefused_data();
    void unknownVersionOrAlgorithmIsRefused();
    void fileOverTheSizeLimitIsRefused();
    void badKeyFileIsRefusedAndKept_data();
    void badKeyFileIsRefusedAndKept();
    void keyFileOfAnotherOwnerIsRefused();
    void damageAnywhereInALargeBundleIsRefused();
};

void BundleProtection::anotherUsersKeyCannotOpen() {
    ScopedHome home;
    SavedBundle saved;
    QVERIFY(saved.bytes.size() > 0);
    {
        // The inner home hides the first one until the block ends; opens() below needs the first
        // home's key back.
        ScopedHome otherUser;
        QVERIFY(saved.openLeavesListAlone(saved.bytes));
        // Looking for a key never makes one.
        QVERIFY(!QFileInfo::exists(otherUser.keyFile()));
    }
    QVERIFY(saved.opens());
}

void BundleProtection::everyTruncationIsRefused() {
    ScopedHome home;
    SavedBundle saved;
    // Length 0 is an empty file, which is plain bundle text with no lines.
    for (int length = 1; length < saved.bytes.size(); ++length) {
        if (!saved.openLeavesListAlone(saved.bytes.left(length)))
            QFAIL(qPrintable(QStringLiteral("truncation to %1 bytes was read").arg(length)));
    }
    QVERIFY(saved.opens());
}

void BundleProtection::everySingleByteFlipIsRefused() {
    ScopedHome home;
    SavedBundle saved;
    for (int offset = 0; offset < saved.bytes.size(); ++offset) {
        // The lowest and the highest bit of each byte. At offset 19 the first mask turns '1'
        // (0x31) into '0' (0x30); at offset 0 it turns the leading zero byte into 0x01, and that
        // file must not pass as plain text either.
        for (const char mask : {'\x01', '\x80'}) {
            const QByteArray flipped = withByte(saved.bytes, offset, saved.bytes[offset] ^ mask);
            if (!saved.openLeavesListAlone(flipped))
                QFAIL(qPrintable(QStringLiteral("flip at byte %1 was read").arg(offset)));
        }
    }
    QVERIFY(saved.opens());
}

void BundleProtection::unknownVersionOrAlgorithmIsRefused_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<char>("value");
    // Each value must differ from the byte a save writes there, or the file would be unchanged and
    // would open.
    QTest::newRow("version 2") << kVersionOffset << '2';
    QTest::newRow("version 0") << kVersionOffset << '0';
    QTest::newRow("algorithm 2") << kAlgorithmOffset << '\x02';
    QTest::newRow("algorithm 0") << kAlgorithmOffset << '\x00';
}

void BundleProtection::unknownVersionOrAlgorithmIsRefused() {
    QFETCH(int, offset);
    QFETCH(char, value);
    ScopedHome home;
    SavedBundle saved;
    QVERIFY(saved.openLeavesListAlone(withByte(saved.bytes, offset, value)));
}

void BundleProtection::fileOverTheSizeLimitIsRefused() {
    ScopedHome home;
    SavedBundle saved;
    const QString huge = QDir(saved.fixture.folder()).filePath(QStringLiteral("huge.bundle"));
    // The file starts with a good bundle, so its header gives no cause for refusal. It is queued
    // directly because openLeavesListAlone() would need all the bytes in memory and would write
    // them out in full.
    writeBytes(huge, saved.bytes);
    // Sparse: costs no disk, and must be refused without being read.
    QVERIFY(QFile::resize(huge, kMaxProtectedBundleBytes + 1));
    saved.fixture.fileDialogs.queueFile(huge);
    click(saved.fixture.form().Command4);
    QCOMPARE(saved.fixture.form().List2->Entries(), QStringList{QStringLiteral("unsaved work")});
}

void BundleProtection::badKeyFileIsRefusedAndKept_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("readable by others (0644)") << QStringLiteral("mode");
    QTest::newRow("a symlink to the right key") << QStringLiteral("symlink");
    // Even one to the user's own folder: a link can be pointed elsewhere between two uses.
    QTest::newRow("key folder swapped for a symlink to it") << QStringLiteral("folder link");
    QTest::newRow("one byte too long") << QStringLiteral("long");
    QTest::newRow("one byte too short") << QStringLiteral("short");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void BundleProtection::badKeyFileIsRefusedAndKept() {
    QFETCH(QString, damage);
    ScopedHome home;
    SavedBundle saved;
    const QString key = home.keyFile();
    const QByteArray goodKey = readBytes(key);
    // The "long" and "short" rows build on this length: they write 33 and 31 bytes.
    QCOMPARE(goodKey.size(), 32);

    if (damage == QLatin1String("mode")) {
        QCOMPARE(::chmod(QFile::encodeName(key).constData(), 0644), 0);
    } else if (damage == QLatin1String("symlink")) {
        const QString elsewhere = home.path() + QStringLiteral("/elsewhere.key");
        QVERIFY(QFile::rename(key, elsewhere));
        QVERIFY(QFile::link(elsewhere, key));
    } else if (damage == QLatin1String("folder link")) {
        const QString elsewhere = home.path() + QStringLiteral("/elsewhere");
        QVERIFY(QFile::rename(home.keyFolder(), elsewhere));
        QVERIFY(QFile::link(elsewhere, home.keyFolder()));
    } else if (damage == QLatin1String("long")) {
        writeBytes(key, goodKey + 'x');
    } else if (damage == QLatin1String("short")) {
        writeBytes(key, goodKey.left(31));
    } else {
        // Reached for "folder", and for any damage name not matched above.
        QVERIFY(QFile::remove(key));
        QVERIFY(QDir().mkdir(key));
    }
    const QFileInfo before(key);

    QVERIFY(saved.openLeavesListAlone(saved.bytes));

    // A save neither writes nor replaces the key.
    const QString next = QDir(saved.fixture.folder()).filePath(QStringLiteral("next.bundle"));
    saved.fixture.fileDialogs.queueFile(next);
    click(saved.fixture.form().Command5);
    QVERIFY(!QFileInfo::exists(next));
    QVERIFY(saved.fixture.messages.shown.isEmpty());
    const QFileInfo after(key);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.permissions(), before.permissions());
    // 31 bytes are what the good key shares with each damaged regular file: the short one holds
    // 31, the long one 33. A newly made key would differ here.
    if (!after.isDir() && !after.isSymLink())
        QCOMPARE(readBytes(key).left(31), goodKey.left(31));
    // In the "folder link" row the link must still be there, not replaced by a real folder; in the
    // other rows the folder must not have become a link.
    QCOMPARE(QFileInfo(home.keyFolder()).isSymLink(), damage == QLatin1String("folder link"));
}

void BundleProtection::keyFileOfAnotherOwnerIsRefused() {
    if (::geteuid() != 0)
        QSKIP("only root can give the key file to another user");
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        QSKIP("no user 'nobody'");
    ScopedHome home;
    SavedBundle saved;
    // Root can read the file whoever owns it, so the refusal has to come from the ownership and
    // not from a failed read.
    QCOMPARE(::chown(QFile::encodeName(home.keyFile()).constData(), nobody->pw_uid, nobody->pw_gid),
             0);
    QVERIFY(saved.openLeavesListAlone(saved.bytes));
}

// A bundle longer than one open reads is turned back while its lines are read, and only as far as
// they are needed; yet damage anywhere, even past the last line read, leaves the list alone.
void BundleProtection::damageAnywhereInALargeBundleIsRefused() {
    ScopedHome home;
    QStringList entries;
    // An open stops at 30001 entries, so the nine from index 30001 on are never listed. They take
    // 51 characters each, 459 together, which puts the offsets near the end of the file past the
    // last listed entry.
    for (int i = 0; i < 30010; ++i)
        entries << QStringLiteral("http://www.example.com/join/%1").arg(i) + QChar(0xAC) +
                       QStringLiteral("user%1").arg(i) + QChar(0xAC) +
                       QStringLiteral("pw%1").arg(i);
    SavedBundle saved(entries);
    const qsizetype size = saved.bytes.size();
    QVERIFY(size > 1024 * 1024);
    for (const qsizetype offset : {qsizetype(100), size / 2, size - 40, size - 1}) {
        const QByteArray flipped = withByte(saved.bytes, int(offset), saved.bytes[offset] ^ 0x01);
        if (!saved.openLeavesListAlone(flipped))
            QFAIL(qPrintable(QStringLiteral("flip at byte %1 was read").arg(offset)));
    }
    // opens() expects a single entry, so the good bundle is opened by hand here. The list ends at
    // index 30000, and the user is told about the limit.
    saved.fixture.fileDialogs.queueFile(saved.path);
    click(saved.fixture.form().Command4);
    QCOMPARE(saved.fixture.form().List2->ListCount(), 30001);
    QCOMPARE(saved.fixture.form().List2->List(30000), entries[30000]);
    QCOMPARE(saved.fixture.messages.shown, QStringList{QStringLiteral("Limit reached!")});
}

// The tests click buttons on a form, so they need an application object that supports widgets.
QTEST_MAIN(BundleProtection)
#include "tst_bundle_protection.moc"
