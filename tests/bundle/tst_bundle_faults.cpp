// SPDX-License-Identifier: GPL-3.0-or-later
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

bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool giveTo(const QString& path, const struct passwd* user) {
    return ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

// "nobody" when the probe must run as another user and this process is root, who ignores
// permission bits; anyone else is already bound by them and runs it as themselves.
const struct passwd* otherUser() {
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
}

// Runs the probe, as the other user when one is given, and returns what it printed.
QString runProbe(const QString& probe, const QStringList& arguments, int fileSizeLimit,
                 const struct passwd* asUser) {
    QString script;
    if (fileSizeLimit > 0)
        script += QStringLiteral("ulimit -f %1 && ").arg(fileSizeLimit);
    // Ignored, SIGXFSZ no longer kills the writer: the write comes back short instead.
    script += QStringLiteral("trap '' XFSZ && exec ");
    if (asUser)
        script += QStandardPaths::findExecutable(QStringLiteral("setpriv")) +
                  QStringLiteral(" --reuid=nobody --regid=nogroup --clear-groups -- ");
    script += QStringLiteral("\"$0\" \"$@\"");

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"), script, probe} + arguments);
    if (!process.waitForFinished(120000))
        return QStringLiteral("<the probe did not finish>");
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<the probe failed>\n") + output;
    return output;
}

// A folder the other user can reach, holding a copy of the probe they can run.
struct ProbeFolder {
    QTemporaryDir root;
    QString probe;
    bool ready = false;
    ProbeFolder() {
        probe = root.filePath(QStringLiteral("probe"));
        ready = root.isValid() && setMode(root.path(), 0755) &&
                QFile::copy(QStringLiteral(QUELLMARK_FAULT_PROBE), probe) && setMode(probe, 0755);
    }
    QString make(const QString& name) const {
        const QString path = root.filePath(name);
        return QDir().mkdir(path) ? path : QString();
    }
};

} // namespace

class BundleFaults final : public QObject {
    Q_OBJECT

private slots:
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void dialogsStartWhereTheUserCanWrite_data();
    void dialogsStartWhereTheUserCanWrite();
};

void BundleFaults::failedSaveLeavesTheOldFile_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("fileSizeLimit");
    QTest::addColumn<bool>("asAnotherUser");
    QTest::addColumn<int>("folderMode");  // the saving user owns the folder when it may write there
    QTest::addColumn<QString>("outcome"); // "saved", "unchanged" or "unconfirmed"
    // Each fault has a control run that differs from it in the fault alone.
    QTest::newRow("control: no limit") << kManyChunks << 0 << false << 0755 << "saved";
    QTest::newRow("short write under ulimit -f, more chunks after it")
        << kManyChunks << kFileSizeLimitBlocks << false << 0755 << "unchanged";
    QTest::newRow("short write under ulimit -f, the last chunk")
        << kOneChunk << kFileSizeLimitBlocks << false << 0755 << "unchanged";
    QTest::newRow("control: another user, writable folder")
        << kManyChunks << 0 << true << 0755 << "saved";
    QTest::newRow("another user, read-only folder")
        << kManyChunks << 0 << true << 0555 << "unchanged";
    // Writing and renaming need no read permission on the folder, but syncing it does: the file
    // is replaced and cannot be confirmed on the disk.
    QTest::newRow("another user, folder without read permission")
        << kManyChunks << 0 << true << 0333 << "unconfirmed";
}

void BundleFaults::failedSaveLeavesTheOldFile() {
    QFETCH(int, entries);
    QFETCH(int, fileSizeLimit);
    QFETCH(bool, asAnotherUser);
    QFETCH(int, folderMode);
    QFETCH(QString, outcome);
    const struct passwd* nobody = asAnotherUser ? otherUser() : nullptr;
    if (asAnotherUser && ::geteuid() == 0 &&
        (!nobody || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()))
        QSKIP("needs setpriv and a user 'nobody'");

    ProbeFolder probe;
    QVERIFY(probe.ready);
    const QString dataHome = probe.make(QStringLiteral("home"));
    const QString folder = probe.make(QStringLiteral("bundles"));
    QVERIFY(!dataHome.isEmpty() && !folder.isEmpty());
    const QString target = folder + QStringLiteral("/old.bundle");

    QByteArray oldBytes;
    for (int i = 0; i < 200; ++i)
        oldBytes += "old entry " + QByteArray::number(i) + "\r\n";
    writeBytes(target, oldBytes);
    // The old file itself stays writable by the saving user: only writing it in place would
    // get through, which is exactly what must not happen.
    QVERIFY(setMode(target, 0600));
    if (nobody) {
        QVERIFY(giveTo(dataHome, nobody));
        QVERIFY(giveTo(target, nobody));
        if (folderMode & S_IWUSR)
            QVERIFY(giveTo(folder, nobody));
    }
    QVERIFY(setMode(folder, mode_t(folderMode)));

    const QString output =
        runProbe(probe.probe, {dataHome, target, QString::number(entries)}, fileSizeLimit, nobody);
    setMode(folder, 0755);
    QVERIFY2(output.contains(QStringLiteral("dialogs: 1")), qPrintable(output));

    const QStringList messages =
        output.split(QLatin1Char('\n')).filter(QStringLiteral("message: "));
    const QByteArray protectedStart("\0Quellmark bundle v1\r\n", 22);
    if (outcome == QLatin1String("saved")) {
        // Saved, under the key that this first save made in the user's key file.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().startsWith(
                     QStringLiteral("message: File ") + target +
                     QStringLiteral(" saved! A new bundle key was made and kept in the key file ") +
                     dataHome + QStringLiteral("/quellmark/bundle.key,")),
                 qPrintable(output));
        QVERIFY(readBytes(target).startsWith(protectedStart));
    } else if (outcome == QLatin1String("unconfirmed")) {
        // Saved, and said to be: never "Nothing was changed", which would be untrue now.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().startsWith(QStringLiteral("message: File ") + target +
                                             QStringLiteral(" saved, but the system could not "
                                                            "confirm that it is safely on the "
                                                            "disk (")) &&
                     messages.front().contains(QStringLiteral("Save again")) &&
                     !messages.front().contains(QStringLiteral("Nothing was changed")),
                 qPrintable(output));
        QVERIFY(readBytes(target).startsWith(protectedStart));
    } else {
        // One message that names the file and says the disk is as it was.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().startsWith(QStringLiteral("message: Cannot save ") + target +
                                             QStringLiteral(": ")) &&
                     messages.front().contains(QStringLiteral("Nothing was changed on the disk")),
                 qPrintable(output));
        QCOMPARE(readBytes(target), oldBytes);
    }
    // Nothing half-written is left beside the bundle.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("old.bundle")});
}

void BundleFaults::dialogsStartWhereTheUserCanWrite_data() {
    QTest::addColumn<bool>("programFolderWritable");
    QTest::addColumn<bool>("hasDocuments");
    QTest::newRow("a program folder the user can write to") << true << true;
    QTest::newRow("an installed program folder: the documents folder") << false << true;
    QTest::newRow("an installed program folder, no documents folder: home") << false << false;
}

void BundleFaults::dialogsStartWhereTheUserCanWrite() {
    QFETCH(bool, programFolderWritable);
    QFETCH(bool, hasDocuments);
    const struct passwd* nobody = otherUser();
    if (::geteuid() == 0 &&
        (!nobody || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()))
        QSKIP("needs setpriv and a user 'nobody'");

    ProbeFolder probe;
    QVERIFY(probe.ready);
    const QString home = probe.make(QStringLiteral("home"));
    const QString program = probe.make(QStringLiteral("program"));
    QVERIFY(!home.isEmpty() && !program.isEmpty());
    if (hasDocuments)
        QVERIFY(QDir().mkdir(home + QStringLiteral("/Documents")));
    if (nobody) {
        QVERIFY(giveTo(home, nobody));
        if (programFolderWritable)
            QVERIFY(giveTo(program, nobody));
    }
    QVERIFY(setMode(program, programFolderWritable ? 0755 : 0555));

    const QString output = runProbe(
        probe.probe, {home, home + QStringLiteral("/a.bundle"), QStringLiteral("1"), program}, 0,
        nobody);
    const QString expected = programFolderWritable ? program + QLatin1Char('/')
                             : hasDocuments        ? home + QStringLiteral("/Documents")
                                                   : home;
    QVERIFY2(output.contains(QStringLiteral("folder: ") + expected + QLatin1Char('\n')),
             qPrintable(output));
}

QTEST_MAIN(BundleFaults)
#include "tst_bundle_faults.moc"
