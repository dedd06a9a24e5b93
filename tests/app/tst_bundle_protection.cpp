// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/BundleProtection.h"
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, which it builds on.
#include <psapi.h>
#else
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// Offsets in a protected file: the 22-byte first line, the algorithm byte, the key id.
constexpr int kVersionOffset = 19;
constexpr int kAlgorithmOffset = 22;

// A window with a small protected bundle saved under the current home, and a list that a refused
// open must leave alone.
struct SavedBundle {
    FormFixture fixture;
    QString path;
    QByteArray bytes;

    explicit SavedBundle(const QStringList& entries = {QStringLiteral("http://example.com/") +
                                                       QChar(0xAC) + "me" + QChar(0xAC) +
                                                       "secret"}) {
        Form1& form = fixture.open();
        controlsOf(form).List2->AddItems(entries);
        path = QDir(fixture.folder()).filePath(QStringLiteral("saved.bundle"));
        fixture.fileDialogs.queueFile(path);
        click(controlsOf(form).Command5);
        bytes = readBytes(path);
        controlsOf(form).List2->Clear();
        controlsOf(form).List2->AddItem(QStringLiteral("unsaved work"));
        fixture.messages.shown.clear();
    }

    // Opens `file` through the real button. A refusal leaves the list as it was, never calls the
    // text component, and shows one message naming the file: that message is returned. Anything
    // else comes back as a note of what went wrong.
    QString refusal(const QByteArray& file) {
        const QString refused = QDir(fixture.folder()).filePath(QStringLiteral("refused.bundle"));
        writeBytes(refused, file);
        return refusalOf(refused);
    }

    QString refusalOf(const QString& file) {
        fixture.messages.shown.clear();
        RecordingTextComponent component;
        fixture.fileDialogs.queueFile(file);
        click(controlsOf(fixture.form()).Command4);
        if (controlsOf(fixture.form()).List2->Entries() !=
            QStringList{QStringLiteral("unsaved work")})
            return QStringLiteral("<the list changed>");
        if (!component.calls.isEmpty())
            return QStringLiteral("<the text component saw %1 lines>").arg(component.calls.size());
        if (fixture.messages.shown.size() != 1 ||
            !fixture.messages.shown.front().startsWith(QStringLiteral("Cannot open ") + file +
                                                       QStringLiteral(": ")))
            return QStringLiteral("<messages: %1>").arg(fixture.messages.shown.join(" / "));
        return fixture.messages.shown.front();
    }

    bool opens() {
        fixture.fileDialogs.queueFile(path);
        click(controlsOf(fixture.form()).Command4);
        return controlsOf(fixture.form()).List2->ListCount() == 1 &&
               controlsOf(fixture.form()).List2->List(0).endsWith(QStringLiteral("secret"));
    }
};

// What each refusal says, in a few words of its message.
const QString kDamaged = QStringLiteral("it is not a bundle file, or it is damaged");
#ifdef Q_OS_WIN
// Windows keeps the key in the key file alone.
const QString kKeyElsewhere = QStringLiteral("saved under a key that this account does not hold");
#else
// These tests run without a session bus: a key that is not in the key file may be in a keyring that
// the session cannot reach, and is told so.
const QString kKeyElsewhere = QStringLiteral("its key is not in the key file");
#endif
const QString kKeyFileRefused = QStringLiteral("the key file ");
const QString kKeyFolderRefused = QStringLiteral("the key folder ");
const QString kTooLarge = QStringLiteral("larger than 64 MiB");

// Where the key id lies in an encrypted file.
constexpr int kKeyIdOffset = 23;
constexpr int kKeyIdEnd = kKeyIdOffset + 16;

long peakMemoryKiB() {
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return long(counters.PeakWorkingSetSize / 1024);
#else
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

QByteArray withByte(QByteArray bytes, int offset, char value) {
    bytes[offset] = value;
    return bytes;
}

} // namespace

class BundleProtection final : public QObject {
    Q_OBJECT

private slots:
    void fileSavedByTheFirstReleaseOpens();
    void anotherUsersKeyCannotOpen();
    void everyTruncationIsRefused();
    void everySingleByteFlipIsRefused();
    void unknownVersionOrAlgorithmIsRefused_data();
    void unknownVersionOrAlgorithmIsRefused();
    void fileOverTheSizeLimitIsRefused_data();
    void fileOverTheSizeLimitIsRefused();
    void badKeyFileIsRefusedAndKept_data();
    void badKeyFileIsRefusedAndKept();
    void keyFileOrFolderOfAnotherOwnerIsRefused_data();
    void keyFileOrFolderOfAnotherOwnerIsRefused();
    void damageAnywhereInALargeBundleIsRefused();
};

// tests/data/saved-by-1.0.bundle was saved through the window of the first release, with the key
// file below: files saved since then must go on opening.
void BundleProtection::fileSavedByTheFirstReleaseOpens() {
#ifdef Q_OS_WIN
    QSKIP("the key file on Windows holds the key as the system's data protection wraps it: the "
          "Windows tests open this file with its key so wrapped");
#else
    ScopedHome home;
    QVERIFY(QDir().mkpath(home.keyFolder()));
    QCOMPARE(::chmod(QFile::encodeName(home.keyFolder()).constData(), 0700), 0);
    QByteArray key;
    for (char byte = 0x40; byte < 0x60; ++byte)
        key += byte;
    writeBytes(home.keyFile(), key);
    QCOMPARE(::chmod(QFile::encodeName(home.keyFile()).constData(), 0600), 0);

    FormFixture fixture;
    Form1& form = fixture.open();
    fixture.fileDialogs.queueFile(QStringLiteral(QUELLMARK_TEST_DATA_DIR "/saved-by-1.0.bundle"));
    click(controlsOf(form).Command16);

    QStringList expected;
    for (int i = 0; i < 3; ++i)
        expected << QStringLiteral("http://example.com/site/00000%1").arg(i) + QChar(0xAC) +
                        QStringLiteral("someone") + QChar(0xAC) + QStringLiteral("pass-%1").arg(i);
    QCOMPARE(controlsOf(form).List4->Entries(), expected);
    QVERIFY(fixture.messages.shown.isEmpty());
#endif
}

void BundleProtection::anotherUsersKeyCannotOpen() {
    ScopedHome home;
    SavedBundle saved;
    QVERIFY(saved.bytes.size() > 0);
    {
        ScopedHome otherUser;
        const QString refusal = saved.refusal(saved.bytes);
        QVERIFY2(refusal.contains(kKeyElsewhere), qPrintable(refusal));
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
        const QString refusal = saved.refusal(saved.bytes.left(length));
        if (!refusal.contains(kDamaged))
            QFAIL(
                qPrintable(QStringLiteral("truncation to %1 bytes: %2").arg(length).arg(refusal)));
    }
    QVERIFY(saved.opens());
}

void BundleProtection::everySingleByteFlipIsRefused() {
    ScopedHome home;
    SavedBundle saved;
    for (int offset = 0; offset < saved.bytes.size(); ++offset) {
        for (const char mask : {'\x01', '\x80'}) {
            const QByteArray flipped = withByte(saved.bytes, offset, saved.bytes[offset] ^ mask);
            // Another key id names a key that is not in the key file; anything else is damage.
            const bool inKeyId = offset >= kKeyIdOffset && offset < kKeyIdEnd;
            const QString refusal = saved.refusal(flipped);
            if (!refusal.contains(inKeyId ? kKeyElsewhere : kDamaged))
                QFAIL(qPrintable(QStringLiteral("flip at byte %1: %2").arg(offset).arg(refusal)));
        }
    }
    QVERIFY(saved.opens());
}

void BundleProtection::unknownVersionOrAlgorithmIsRefused_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<char>("value");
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
    const QString refusal = saved.refusal(withByte(saved.bytes, offset, value));
    QVERIFY2(refusal.contains(kDamaged), qPrintable(refusal));
}

void BundleProtection::fileOverTheSizeLimitIsRefused_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qint64>("size");
    QTest::newRow("encrypted, one byte over") << QByteArray() << kMaxBundleFileBytes + 1;
    QTest::newRow("encrypted, 4 GiB") << QByteArray() << (qint64(4) << 30);
    QTest::newRow("plain text, 4 GiB")
        << QByteArray("http://example.com/\r\n") << (qint64(4) << 30);
}

void BundleProtection::fileOverTheSizeLimitIsRefused() {
    QFETCH(QByteArray, start);
    QFETCH(qint64, size);
    ScopedHome home;
    SavedBundle saved;
    const QString huge = QDir(saved.fixture.folder()).filePath(QStringLiteral("huge.bundle"));
    writeBytes(huge, start.isEmpty() ? saved.bytes : start);
    // Sparse: costs no disk, and must be refused from its size without being read.
    QVERIFY(QFile::resize(huge, size));
    const long peakBefore = peakMemoryKiB();

    const QString refusal = saved.refusalOf(huge);
    QVERIFY2(refusal.contains(kTooLarge), qPrintable(refusal));
    QVERIFY(peakMemoryKiB() - peakBefore < 16 * 1024);
}

void BundleProtection::badKeyFileIsRefusedAndKept_data() {
    QTest::addColumn<QString>("damage");
#ifndef Q_OS_WIN
    // Windows' own kinds of links and access lists are the Windows tests' to make.
    QTest::newRow("readable by others (0644)") << QStringLiteral("mode");
    QTest::newRow("a symlink to the right key") << QStringLiteral("symlink");
#endif
    // The key under a second name, outside the key folder.
    QTest::newRow("hard-linked") << QStringLiteral("hard link");
#ifndef Q_OS_WIN
    // Even one to the user's own folder: a link can be pointed elsewhere between two uses.
    QTest::newRow("key folder swapped for a symlink to it") << QStringLiteral("folder link");
    // Windows' data protection reads its own wrapping by its own lengths, and only a byte within
    // them is damage (the Windows tests flip those).
    QTest::newRow("one byte too long") << QStringLiteral("long");
#endif
    QTest::newRow("one byte too short") << QStringLiteral("short");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void BundleProtection::badKeyFileIsRefusedAndKept() {
    QFETCH(QString, damage);
    ScopedHome home;
    SavedBundle saved;
    const QString key = home.keyFile();
    const QByteArray goodKey = readBytes(key);
#ifndef Q_OS_WIN
    QCOMPARE(goodKey.size(), 32);
#endif

    if (damage == QLatin1String("hard link")) {
        const QString secondName = home.path() + QStringLiteral("/second-name.key");
#ifdef Q_OS_WIN
        QVERIFY(CreateHardLinkW(
            reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(secondName).utf16()),
            reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(key).utf16()), nullptr));
#else
        QCOMPARE(
            ::link(QFile::encodeName(key).constData(), QFile::encodeName(secondName).constData()),
            0);
#endif
#ifndef Q_OS_WIN
    } else if (damage == QLatin1String("mode")) {
        QCOMPARE(::chmod(QFile::encodeName(key).constData(), 0644), 0);
    } else if (damage == QLatin1String("symlink")) {
        const QString elsewhere = home.path() + QStringLiteral("/elsewhere.key");
        QVERIFY(QFile::rename(key, elsewhere));
        QVERIFY(QFile::link(elsewhere, key));
    } else if (damage == QLatin1String("folder link")) {
        const QString elsewhere = home.path() + QStringLiteral("/elsewhere");
        QVERIFY(QFile::rename(home.keyFolder(), elsewhere));
        QVERIFY(QFile::link(elsewhere, home.keyFolder()));
#endif
    } else if (damage == QLatin1String("long")) {
        writeBytes(key, goodKey + 'x');
    } else if (damage == QLatin1String("short")) {
        writeBytes(key, goodKey.left(goodKey.size() - 1));
    } else {
        QVERIFY(QFile::remove(key));
        QVERIFY(QDir().mkdir(key));
    }
    const QFileInfo before(key);

    // The message names the place at fault, and only that: the key in a linked folder is fine.
    const bool folderAtFault = damage == QLatin1String("folder link");
    const QString atFault = folderAtFault
                                ? kKeyFolderRefused + QDir::toNativeSeparators(home.keyFolder())
                                : kKeyFileRefused + QDir::toNativeSeparators(key);
    const QString refusal = saved.refusal(saved.bytes);
    QVERIFY2(refusal.contains(atFault), qPrintable(refusal));
    QVERIFY2(!folderAtFault || !refusal.contains(kKeyFileRefused), qPrintable(refusal));

    // A save neither writes nor replaces the key, and says which file or folder to mend.
    const QString next = QDir(saved.fixture.folder()).filePath(QStringLiteral("next.bundle"));
    saved.fixture.messages.shown.clear();
    saved.fixture.fileDialogs.queueFile(next);
    click(controlsOf(saved.fixture.form()).Command5);
    QVERIFY(!QFileInfo::exists(next));
    QCOMPARE(saved.fixture.messages.shown.size(), 1);
    QVERIFY2(saved.fixture.messages.shown.front().startsWith(QStringLiteral("Cannot save ") + next +
                                                             QStringLiteral(": ") + atFault),
             qPrintable(saved.fixture.messages.shown.front()));
    const QFileInfo after(key);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.permissions(), before.permissions());
    if (!after.isDir() && !after.isSymLink())
        QCOMPARE(readBytes(key).left(goodKey.size() - 1), goodKey.left(goodKey.size() - 1));
    QCOMPARE(QFileInfo(home.keyFolder()).isSymLink(), damage == QLatin1String("folder link"));
}

void BundleProtection::keyFileOrFolderOfAnotherOwnerIsRefused_data() {
    QTest::addColumn<bool>("folder");
    QTest::newRow("the key file") << false;
    QTest::newRow("the key folder") << true;
}

void BundleProtection::keyFileOrFolderOfAnotherOwnerIsRefused() {
#ifdef Q_OS_WIN
    QSKIP("giving a file to another account takes an administrator on Windows");
#else
    QFETCH(bool, folder);
    if (::geteuid() != 0)
        QSKIP("only root can give the key file to another user");
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        QSKIP("no user 'nobody'");
    ScopedHome home;
    SavedBundle saved;
    const QString owned = folder ? home.keyFolder() : home.keyFile();
    QCOMPARE(::chown(QFile::encodeName(owned).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const QString refusal = saved.refusal(saved.bytes);
    QVERIFY2(refusal.contains((folder ? kKeyFolderRefused : kKeyFileRefused) +
                              QDir::toNativeSeparators(owned)),
             qPrintable(refusal));
#endif
}

// Damage anywhere in a large bundle, even past the last line that reading would take, leaves the
// list alone.
void BundleProtection::damageAnywhereInALargeBundleIsRefused() {
    ScopedHome home;
    QStringList entries;
    for (int i = 0; i < 30010; ++i)
        entries << QStringLiteral("http://www.example.com/join/%1").arg(i) + QChar(0xAC) +
                       QStringLiteral("user%1").arg(i) + QChar(0xAC) +
                       QStringLiteral("pw%1").arg(i);
    SavedBundle saved(entries);
    const qsizetype size = saved.bytes.size();
    QVERIFY(size > 1024 * 1024);
    for (const qsizetype offset : {qsizetype(100), size / 2, size - 40, size - 1}) {
        const QByteArray flipped = withByte(saved.bytes, int(offset), saved.bytes[offset] ^ 0x01);
        const QString refusal = saved.refusal(flipped);
        if (!refusal.contains(kDamaged))
            QFAIL(qPrintable(QStringLiteral("flip at byte %1: %2").arg(offset).arg(refusal)));
    }
    saved.fixture.messages.shown.clear();
    saved.fixture.fileDialogs.queueFile(saved.path);
    click(controlsOf(saved.fixture.form()).Command4);
    QCOMPARE(controlsOf(saved.fixture.form()).List2->ListCount(), 30001);
    QCOMPARE(controlsOf(saved.fixture.form()).List2->List(30000), entries[30000]);
    QCOMPARE(saved.fixture.messages.shown, QStringList{QStringLiteral("Limit reached!")});
}

QTEST_MAIN(BundleProtection)
#include "tst_bundle_protection.moc"
