// A protected file turned back piece by piece, on a second thread while its text is read: the
// same text as the whole file turned back at once, and no text kept from a file that is damaged,
// cut short or changed while it was read.
#include "bundle/BundleProtection.h"
#include "bundle/ProtectedBundleReader.h"

#include <QTest>
#include <cstring>
#include <sodium.h>

using namespace quellmark;

namespace {

class FixedKeyStore final : public KeyStore {
public:
    FixedKeyStore()
        : m_key(BundleKey::generate()) {}
    std::optional<BundleKey> findKey(const KeyId& id) override {
        if (!m_key || m_key->id() != id)
            return std::nullopt;
        return BundleKey::fromBytes(m_key->bytes(), kBundleKeyBytes);
    }
    std::optional<BundleKey> keyForNewSaves() override { return findKey(m_key->id()); }

private:
    std::optional<BundleKey> m_key;
};

QByteArray textOfSize(int size) {
    QByteArray text(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        text[i] = char('a' + (i * 7 + i / 64) % 26);
    return text;
}

QByteArray protect(const QByteArray& text, KeyStore& keys) {
    SecretBytes secret(std::size_t(text.size()));
    std::memcpy(secret.data(), text.constData(), std::size_t(text.size()));
    return *protectBundleText(secret, *keys.keyForNewSaves());
}

// Turns `file` back with the opener, `piece` bytes at a time; empty when it refuses.
std::optional<QByteArray> openInPieces(QByteArray file, std::size_t piece, KeyStore& keys) {
    auto* bytes = reinterpret_cast<unsigned char*>(file.data());
    std::optional<BundleOpener> opener = BundleOpener::begin(bytes, std::size_t(file.size()), keys);
    if (!opener)
        return std::nullopt;
    const std::size_t size = opener->textSize();
    for (std::size_t at = 0; at < size; at += piece)
        opener->open(bytes + kProtectedHeaderBytes + at, std::min(piece, size - at));
    if (!opener->finish(bytes + kProtectedHeaderBytes + size))
        return std::nullopt;
    return file.mid(qsizetype(kProtectedHeaderBytes), qsizetype(size));
}

// How the second thread's reads of the file behave.
struct FileAsRead {
    QByteArray bytes;   // what the file held when its size was taken
    qint64 failAt = -1; // a read reaching here fails
    QByteArray grownBy; // bytes added past the end once reading began
    int cutBy = 0;      // bytes cut from the end once reading began
};

struct ReadResult {
    bool started = false;
    bool genuine = false;
    bool readFailed = false;
    QByteArray text;
};

ReadResult readThroughDevice(FileAsRead file, KeyStore& keys, qint64 readSize = 5000) {
    ReadResult result;
    const std::size_t size = std::size_t(file.bytes.size());
    std::optional<BundleOpener> opener = BundleOpener::begin(
        reinterpret_cast<const unsigned char*>(file.bytes.constData()), size, keys);
    if (!opener)
        return result;
    SecretBytes buffer(size + 1);
    std::memcpy(buffer.data(), file.bytes.constData(), kProtectedHeaderBytes);
    const QByteArray onDisk = file.bytes.left(file.bytes.size() - file.cutBy) + file.grownBy;
    auto reader = ProtectedBundleReader::start(
        std::move(buffer), size, std::move(*opener),
        [onDisk, failAt = file.failAt](unsigned char* into, std::size_t offset, std::size_t most) {
            if (failAt >= 0 && qint64(offset + most) > failAt)
                return qint64(-1);
            const std::size_t available = std::size_t(onDisk.size());
            const std::size_t count = offset < available ? std::min(most, available - offset) : 0;
            std::memcpy(into, onDisk.constData() + offset, count);
            return qint64(count);
        });
    if (!reader)
        return result;
    result.started = true;
    QByteArray chunk(readSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = reader->read(chunk.data(), readSize);
        if (got < 0) {
            result.readFailed = true;
            break;
        }
        if (got == 0)
            break;
        result.text += chunk.left(got);
    }
    result.genuine = reader->genuine();
    return result;
}

} // namespace

class ProtectedReaderTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void piecesGiveTheWholeText_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("piece");
        for (int size : {0, 1, 63, 64, 65, 1000, 70001})
            for (int piece : {64, 192, 4096, 1 << 20})
                QTest::addRow("%d bytes in pieces of %d", size, piece) << size << piece;
    }

    void piecesGiveTheWholeText() {
        QFETCH(int, size);
        QFETCH(int, piece);
        FixedKeyStore keys;
        const QByteArray text = textOfSize(size);
        QCOMPARE(openInPieces(protect(text, keys), std::size_t(piece), keys), text);
    }

    void piecesOutOfStepAreRefused() {
        FixedKeyStore keys;
        QByteArray file = protect(textOfSize(1000), keys);
        auto* bytes = reinterpret_cast<unsigned char*>(file.data());
        std::optional<BundleOpener> opener =
            BundleOpener::begin(bytes, std::size_t(file.size()), keys);
        QVERIFY(opener);
        // A piece that is not whole blocks, then another: the key stream would no longer match.
        opener->open(bytes + kProtectedHeaderBytes, 100);
        opener->open(bytes + kProtectedHeaderBytes + 100, 900);
        QVERIFY(!opener->finish(bytes + kProtectedHeaderBytes + 1000));
    }

    void deviceReadsTheTextAndEndsOnlyWhenGenuine() {
        FixedKeyStore keys;
        const QByteArray text = textOfSize(3 * 1024 * 1024 + 17);
        const ReadResult result = readThroughDevice({protect(text, keys), -1, {}, 0}, keys);
        QVERIFY(result.started);
        QVERIFY(!result.readFailed);
        QVERIFY(result.genuine);
        QVERIFY(result.text == text);
    }

    void deviceRefusesWhatCannotBeTrusted_data() {
        QTest::addColumn<int>("flipAt"); // from the end of the file; -1 for none
        QTest::addColumn<qint64>("failAt");
        QTest::addColumn<QByteArray>("grownBy");
        QTest::addColumn<int>("cutBy");
        QTest::newRow("byte flipped in the first piece")
            << 2000000 << qint64(-1) << QByteArray() << 0;
        QTest::newRow("byte flipped in the last piece") << 20 << qint64(-1) << QByteArray() << 0;
        QTest::newRow("tag flipped") << 1 << qint64(-1) << QByteArray() << 0;
        QTest::newRow("read fails half way") << -1 << qint64(1000000) << QByteArray() << 0;
        QTest::newRow("file grows while read") << -1 << qint64(-1) << QByteArray("more") << 0;
        QTest::newRow("file shrinks while read") << -1 << qint64(-1) << QByteArray() << 5;
    }

    void deviceRefusesWhatCannotBeTrusted() {
        QFETCH(int, flipAt);
        QFETCH(qint64, failAt);
        QFETCH(QByteArray, grownBy);
        QFETCH(int, cutBy);
        FixedKeyStore keys;
        QByteArray file = protect(textOfSize(2100000), keys);
        if (flipAt > 0)
            file[file.size() - flipAt] = char(file[file.size() - flipAt] ^ 0x01);
        const ReadResult result = readThroughDevice({file, failAt, grownBy, cutBy}, keys);
        QVERIFY(result.started);
        QVERIFY(!result.genuine);
        // The reader is told, by an error rather than an end, and never sees the whole text.
        QVERIFY(result.readFailed);
        QVERIFY(result.text.size() < 2100000);
    }

    // A reader dropped before its file has been read to the end stops its thread cleanly.
    void readerDroppedEarlyStops() {
        FixedKeyStore keys;
        const QByteArray file = protect(textOfSize(4 * 1024 * 1024), keys);
        std::optional<BundleOpener> opener =
            BundleOpener::begin(reinterpret_cast<const unsigned char*>(file.constData()),
                                std::size_t(file.size()), keys);
        QVERIFY(opener);
        SecretBytes buffer(std::size_t(file.size()) + 1);
        std::memcpy(buffer.data(), file.constData(), kProtectedHeaderBytes);
        auto reader = ProtectedBundleReader::start(
            std::move(buffer), std::size_t(file.size()), std::move(*opener),
            [file](unsigned char* into, std::size_t offset, std::size_t most) {
                const std::size_t count = std::min(most, std::size_t(file.size()) - offset);
                std::memcpy(into, file.constData() + offset, count);
                return qint64(count);
            });
        QVERIFY(reader);
        char first[100];
        QCOMPARE(reader->read(first, sizeof first), qint64(sizeof first));
        reader.reset();
    }
};

QTEST_GUILESS_MAIN(ProtectedReaderTest)
#include "tst_protected_reader.moc"
