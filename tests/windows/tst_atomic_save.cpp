// SPDX-License-Identifier: GPL-3.0-or-later
// A save replaces the old file in one step (MoveFileExW over it) or not at all: when Windows
// refuses the replace, the old file keeps its bytes, no half-written or temporary file is left
// beside it, and the user is told, in the system's words, that nothing changed on the disk.
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QTest>
#include <windows.h>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// Holds a file open as most programs do: others may go on reading and writing it, but not
// delete or rename it meanwhile. Writing the new bundle into the old file would get through;
// replacing the file in one step does not, and must then leave it alone.
class HeldOpen final {
public:
    explicit HeldOpen(const QString& path)
        : m_handle(CreateFileW(native(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

} // namespace

class AtomicSaveTest final : public QObject {
    Q_OBJECT
private slots:
    void refusedReplaceLeavesTheOldFile_data();
    void refusedReplaceLeavesTheOldFile();
};

void AtomicSaveTest::refusedReplaceLeavesTheOldFile_data() {
    QTest::addColumn<QString>("hold");
    // Shows that the old file is replaced when nothing stands in the way.
    QTest::newRow("control: nothing holds it") << QString();
    QTest::newRow("open in another program that shares all but its deletion")
        << QStringLiteral("open");
    QTest::newRow("a folder by that name") << QStringLiteral("folder");
}

void AtomicSaveTest::refusedReplaceLeavesTheOldFile() {
    QFETCH(QString, hold);
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    const QString path = QDir(fixture.folder()).filePath(QStringLiteral("kept.bundle"));
    const QByteArray old = QByteArrayLiteral("http://old.example.com/\r\n");
    if (hold == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else
        writeBytes(path, old);
    controlsOf(form).List2->AddItem(QStringLiteral("http://new.example.com/"));

    std::unique_ptr<HeldOpen> held;
    if (hold == QLatin1String("open")) {
        held = std::make_unique<HeldOpen>(path);
        QVERIFY(held->isOpen());
    }
    fixture.fileDialogs.queueFile(path);
    click(controlsOf(form).Command5);
    held.reset();

    QCOMPARE(fixture.messages.shown.size(), 1);
    const QString told = fixture.messages.shown.front();
    QCOMPARE(QDir(fixture.folder())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("kept.bundle")});
    if (hold.isEmpty()) {
        QCOMPARE(told, QStringLiteral("File ") + path + QStringLiteral(" saved!"));
        QCOMPARE(decryptedText(readBytes(path)), QByteArray("http://new.example.com/\r\n"));
        return;
    }
    QVERIFY2(told.startsWith(QStringLiteral("Cannot save ") + path + QStringLiteral(": ")) &&
                 told.contains(QStringLiteral(". Nothing was changed on the disk.")),
             qPrintable(told));
    if (hold == QLatin1String("folder"))
        QVERIFY(QDir(path).isEmpty());
    else
        QCOMPARE(readBytes(path), old);
}

QTEST_MAIN(AtomicSaveTest)
#include "tst_atomic_save.moc"
