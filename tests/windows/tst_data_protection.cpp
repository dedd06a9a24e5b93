// SPDX-License-Identifier: GPL-3.0-or-later
// The bundle key on Windows is protected by the system's data protection (DPAPI) for the user's
// account, with an entropy of the program's own: a bundle saved with login details opens again
// in another window of the same account, the key file unwraps to the key that bundle names, a
// bundle of the first release opens with its key so wrapped, and a key file that this account
// cannot unwrap, or that is damaged, is refused, told, and never replaced.
#include "keys/BundleKey.h"
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <windows.h>
// After windows.h, which it builds on.
#include <dpapi.h>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// The program's entropy: a key file wrapped with it must unwrap in every later version, so it is
// written out here rather than taken from the program.
const QByteArray kEntropy = QByteArrayLiteral("Quellmark bundle key, protected for one account");

// Where the key id lies in a protected bundle.
constexpr int kKeyIdOffset = 23;

const QString kEntry = QStringLiteral("http://example.com/join") + QChar(0xAC) +
                       QStringLiteral("alice") + QChar(0xAC) + QStringLiteral("pa55-w0rd");

DATA_BLOB blobOf(const QByteArray& bytes) {
    return DATA_BLOB{DWORD(bytes.size()),
                     reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData()))};
}

QByteArray taken(DATA_BLOB& out) {
    const QByteArray bytes(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
    LocalFree(out.pbData);
    return bytes;
}

// As the system's data protection wraps `bytes` for this account; `entropy` null for none.
QByteArray wrapped(const QByteArray& bytes, const QByteArray* entropy) {
    DATA_BLOB in = blobOf(bytes);
    DATA_BLOB extra = entropy ? blobOf(*entropy) : DATA_BLOB{};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"a test's key", entropy ? &extra : nullptr, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
        qFatal("the system's data protection refused to wrap");
    return taken(out);
}

// What the system unwraps of `blob`, or nothing when it refuses.
std::optional<QByteArray> unwrapped(const QByteArray& blob, const QByteArray* entropy) {
    DATA_BLOB in = blobOf(blob);
    DATA_BLOB extra = entropy ? blobOf(*entropy) : DATA_BLOB{};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, entropy ? &extra : nullptr, nullptr, nullptr,
                            CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    return taken(out);
}

QString saveThrough(FormFixture& fixture, QPushButton* save, const QString& name) {
    const QString path = QDir(fixture.folder()).filePath(name);
    fixture.messages.shown.clear();
    fixture.fileDialogs.queueFile(path);
    click(save);
    return path;
}

} // namespace

class DataProtectionTest final : public QObject {
    Q_OBJECT
private slots:
    void bundleWithLoginDetailsOpensAgainInAnotherWindow();
    void keyFileUnwrapsToTheKeyTheBundleNames();
    void bundleOfTheFirstReleaseOpensWithItsKeyWrapped();
    void keyFileThisAccountCannotUnwrapIsToldAndKept_data();
    void keyFileThisAccountCannotUnwrapIsToldAndKept();
};

void DataProtectionTest::bundleWithLoginDetailsOpensAgainInAnotherWindow() {
    ScopedHome home;
    const QTemporaryDir kept;
    const QString path = kept.filePath(QStringLiteral("details.bundle"));
    {
        FormFixture saver;
        Form1& form = saver.open();
        controlsOf(form).List2->AddItems({kEntry, QStringLiteral("http://example.org/")});
        saver.fileDialogs.queueFile(path);
        click(controlsOf(form).Command5);
        QCOMPARE(saver.messages.shown,
                 QStringList{QStringLiteral("File ") + path + QStringLiteral(" saved!")});
    }
    QVERIFY(QFileInfo(home.keyFile()).isFile());
    QVERIFY(!readBytes(path).contains("pa55-w0rd"));

    // A window of its own, with a key store of its own: only the key file brings the key.
    FormFixture opener;
    Form1& form = opener.open();
    opener.fileDialogs.queueFile(path);
    click(controlsOf(form).Command16);
    QVERIFY(opener.messages.shown.isEmpty());
    QCOMPARE(controlsOf(form).List4->Entries(),
             QStringList({kEntry, QStringLiteral("http://example.org/")}));
}

void DataProtectionTest::keyFileUnwrapsToTheKeyTheBundleNames() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    controlsOf(form).List2->AddItem(kEntry);
    const QString path =
        saveThrough(fixture, controlsOf(form).Command5, QStringLiteral("k.bundle"));
    const QByteArray keyFile = readBytes(home.keyFile());
    QVERIFY(!keyFile.isEmpty());

    const std::optional<QByteArray> key = unwrapped(keyFile, &kEntropy);
    QVERIFY(key);
    QCOMPARE(key->size(), qsizetype(kBundleKeyBytes));
    QVERIFY(!keyFile.contains(*key));
    const std::optional<BundleKey> bundleKey = BundleKey::fromBytes(
        reinterpret_cast<const unsigned char*>(key->constData()), std::size_t(key->size()));
    QVERIFY(bundleKey);
    const QByteArray named = readBytes(path).mid(kKeyIdOffset, int(kKeyIdBytes));
    QCOMPARE(named, QByteArray(reinterpret_cast<const char*>(bundleKey->id().data()),
                               qsizetype(kKeyIdBytes)));
    // The program's entropy is part of the wrapping: without it the system refuses.
    QVERIFY(!unwrapped(keyFile, nullptr));
}

// tests/data/saved-by-1.0.bundle was saved on Linux by the first release with the key 0x40 to
// 0x5f: a bundle file is the same on both systems, and its key, wrapped as the program wraps it,
// opens it on Windows.
void DataProtectionTest::bundleOfTheFirstReleaseOpensWithItsKeyWrapped() {
    ScopedHome home;
    QByteArray key;
    for (char byte = 0x40; byte < 0x60; ++byte)
        key += byte;
    QVERIFY(QDir().mkpath(home.keyFolder()));
    writeBytes(home.keyFile(), wrapped(key, &kEntropy));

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
}

void DataProtectionTest::keyFileThisAccountCannotUnwrapIsToldAndKept_data() {
    QTest::addColumn<QString>("damage");
    // Another program's, or another account's, wrapping of the very key.
    QTest::newRow("wrapped with another entropy") << QStringLiteral("other entropy");
    QTest::newRow("wrapped with no entropy") << QStringLiteral("no entropy");
    // In the sealed part, at the end, which the system checks wherever it runs (Wine passes over
    // some bytes of the header that Windows checks too).
    QTest::newRow("its seal's last byte flipped") << QStringLiteral("seal");
    QTest::newRow("a byte flipped in the sealed key") << QStringLiteral("sealed key");
    QTest::newRow("the wrapping cut short") << QStringLiteral("cut");
    QTest::newRow("an empty file") << QStringLiteral("empty");
    // Unwraps, but to no key.
    QTest::newRow("a wrapped key one byte short") << QStringLiteral("short key");
}

void DataProtectionTest::keyFileThisAccountCannotUnwrapIsToldAndKept() {
    QFETCH(QString, damage);
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    controlsOf(form).List2->AddItem(kEntry);
    const QString saved =
        saveThrough(fixture, controlsOf(form).Command5, QStringLiteral("saved.bundle"));
    const QByteArray good = readBytes(home.keyFile());
    const std::optional<QByteArray> key = unwrapped(good, &kEntropy);
    QVERIFY(key);

    QByteArray bad;
    const QByteArray otherEntropy = QByteArrayLiteral("another program's entropy");
    if (damage == QLatin1String("other entropy")) {
        bad = wrapped(*key, &otherEntropy);
    } else if (damage == QLatin1String("no entropy")) {
        bad = wrapped(*key, nullptr);
    } else if (damage == QLatin1String("seal") || damage == QLatin1String("sealed key")) {
        bad = good;
        const qsizetype at = bad.size() - (damage == QLatin1String("seal") ? 1 : 64);
        bad[at] = char(bad[at] ^ 0x01);
    } else if (damage == QLatin1String("cut")) {
        bad = good.left(good.size() - 16);
    } else if (damage == QLatin1String("short key")) {
        bad = wrapped(key->left(key->size() - 1), &kEntropy);
    }
    QVERIFY(!unwrapped(bad, &kEntropy) || unwrapped(bad, &kEntropy)->size() != key->size());
    writeBytes(home.keyFile(), bad);

    const QString keyFile = QDir::toNativeSeparators(home.keyFile());
    const QString refused =
        QStringLiteral("the key file ") + keyFile + QStringLiteral(" cannot be used: it must ");
    controlsOf(form).List2->Clear();
    controlsOf(form).List2->AddItem(QStringLiteral("unsaved work"));
    fixture.messages.shown.clear();
    fixture.fileDialogs.queueFile(saved);
    click(controlsOf(form).Command4);
    QCOMPARE(controlsOf(form).List2->Entries(), QStringList{QStringLiteral("unsaved work")});
    QCOMPARE(fixture.messages.shown.size(), 1);
    QVERIFY2(fixture.messages.shown.front().startsWith(QStringLiteral("Cannot open ") + saved +
                                                       QStringLiteral(": ") + refused),
             qPrintable(fixture.messages.shown.front()));

    // A save makes no new key in its place: bundles may have been saved with the one it holds.
    const QString next =
        saveThrough(fixture, controlsOf(form).Command5, QStringLiteral("next.bundle"));
    QVERIFY(!QFileInfo::exists(next));
    QCOMPARE(fixture.messages.shown.size(), 1);
    QVERIFY2(fixture.messages.shown.front().startsWith(QStringLiteral("Cannot save ") + next +
                                                       QStringLiteral(": ") + refused),
             qPrintable(fixture.messages.shown.front()));
    QCOMPARE(readBytes(home.keyFile()), bad);
}

QTEST_MAIN(DataProtectionTest)
#include "tst_data_protection.moc"
