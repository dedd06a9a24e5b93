#include "support/BundleFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quellmark::testing;

namespace {

// About 380 KiB of bundle, several 64 KiB chunks; and about 38 KiB, one chunk, so that the write
// cut short is also the last one. Both far past the size limit below.
constexpr int kManyChunks = 6000;
constexpr int kOneChunk = 600;
// Blocks of 512 or 1024 bytes, depending on the shell: either way the first chunk is cut short.
constexpr int kFileSizeLimitBlocks = 16;

struct ProbeRun {
    bool ran = false;
    int exitCode = -1;
    QString output;
};

bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool giveTo(const QString& path, const struct passwd* user) {
    return ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

} // namespace

class BundleFaults final : public QObject {
    Q_OBJECT

private slots:
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
};

void BundleFaults::failedSaveLeavesTheOldFile_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("fileSizeLimit");
    QTest::addColumn<bool>("asAnotherUser");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("expectSaved");
    // Each fault has a control run that differs from it in the fault alone.
    QTest::newRow("control: no limit") << kManyChunks << 0 << false << true << true;
    QTest::newRow("short write under ulimit -f, more chunks after it")
        << kManyChunks << kFileSizeLimitBlocks << false << true << false;
    QTest::newRow("short write under ulimit -f, the last chunk")
        << kOneChunk << kFileSizeLimitBlocks << false << true << false;
    QTest::newRow("control: another user, writable folder")
        << kManyChunks << 0 << true << true << true;
    QTest::newRow("another user, read-only folder") << kManyChunks << 0 << true << false << false;
}

void BundleFaults::failedSaveLeavesTheOldFile() {
    QFETCH(int, entries);
    QFETCH(int, fileSizeLimit);
    QFETCH(bool, asAnotherUser);
    QFETCH(bool, folderWritable);
    QFETCH(bool, expectSaved);

    // Root ignores permission bits, so as root the save runs as "nobody"; anyone else is already
    // bound by them and runs it as themselves.
    const bool dropPrivileges = asAnotherUser && ::geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (dropPrivileges && setpriv.isEmpty())
        QSKIP("setpriv is not installed");
    const struct passwd* nobody = dropPrivileges ? ::getpwnam("nobody") : nullptr;
    if (dropPrivileges && !nobody)
        QSKIP("no user 'nobody'");

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(setMode(root.path(), 0755)); // the other user must reach what lies inside
    const QString dataHome = root.filePath(QStringLiteral("home"));
    const QString folder = root.filePath(QStringLiteral("bundles"));
    const QString target = folder + QStringLiteral("/old.bundle");
    const QString probe = root.filePath(QStringLiteral("probe"));
    QVERIFY(QDir().mkdir(dataHome));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QFile::copy(QStringLiteral(QUELLMARK_FAULT_PROBE), probe));
    QVERIFY(setMode(probe, 0755));

    QByteArray oldBytes;
    for (int i = 0; i < 200; ++i)
        oldBytes += "old entry " + QByteArray::number(i) + "\r\n";
    writeBytes(target, oldBytes);
    // The old file itself stays writable by the saving user: only writing it in place would
    // get through, which is exactly what must not happen.
    QVERIFY(setMode(target, 0600));
    if (dropPrivileges) {
        QVERIFY(giveTo(dataHome, nobody));
        QVERIFY(giveTo(target, nobody));
        if (folderWritable)
            QVERIFY(giveTo(folder, nobody));
    }
    QVERIFY(setMode(folder, folderWritable ? 0755 : 0555));

    QString script;
    if (fileSizeLimit > 0)
        script += QStringLiteral("ulimit -f %1 && ").arg(fileSizeLimit);
    // Ignored, SIGXFSZ no longer kills the writer: the write comes back short instead.
    script += QStringLiteral("trap '' XFSZ && exec ");
    if (dropPrivileges)
        script += setpriv + QStringLiteral(" --reuid=nobody --regid=nogroup --clear-groups -- ");
    script += QStringLiteral("\"$0\" \"$@\"");

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, probe, dataHome, target,
                                              QString::number(entries)});
    QVERIFY(process.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("dialogs: 1")), qPrintable(output));
    setMode(folder, 0755);

    const bool saved =
        output.contains(QStringLiteral("message: File ") + target + QStringLiteral(" saved!"));
    QVERIFY2(saved == expectSaved, qPrintable(output));
    if (expectSaved) {
        QVERIFY(readBytes(target).startsWith(QByteArray("\0Quellmark bundle v1\r\n", 22)));
    } else {
        QVERIFY2(!output.contains(QStringLiteral("message:")), qPrintable(output));
        QCOMPARE(readBytes(target), oldBytes);
    }
    // Nothing half-written is left beside the bundle.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("old.bundle")});
}

QTEST_MAIN(BundleFaults)
#include "tst_bundle_faults.moc"
