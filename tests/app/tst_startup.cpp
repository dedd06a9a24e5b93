// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFiles.h"
// Start-up fills the four lists from the data files beside the program, exactly as the files hold
// them; shutdown happens through "Quit" alone.
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quellmark;
using namespace quellmark::testing;

namespace {
// The separator as it stands in a loaded entry. It is built from its code point, so it does not
// depend on how this source file is encoded.
const QString kNot = QString(QChar(0x00AC));

// The names come in the order of kDataFiles, and that order matters: the tests below pair the name
// at index i with the i-th of List1, List3, List4 and List5. Reordering kDataFiles means
// reordering those lists too.
QStringList dataFileNames() {
    QStringList names;
    for (const char* name : kDataFiles)
        names << QLatin1String(name);
    return names;
}
} // namespace

// Each test writes its files first and opens the form afterwards, since the lists are filled at
// start-up. The tests share only the user's data home, which initTestCase() redirects once and
// cleanup() empties of its quellmark folder, so that no own copy reaches the next test or data
// row.
class StartupTest final : public QObject {
    Q_OBJECT

    // The user's data home for this run: the user's own copies of the data files go in its
    // quellmark folder, and no test reads the real one. Windows finds the user's folders through
    // the user's profile, never through a variable: Qt's test folder stands in there.
    QTemporaryDir m_dataHome;

    // On Windows the answer is right only after initTestCase() has switched the test folders on.
    // Elsewhere it is the quellmark folder under the path that initTestCase() puts in
    // XDG_DATA_HOME.
    QString ownFolder() const {
#ifdef Q_OS_WIN
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/quellmark");
#else
        return m_dataHome.filePath(QStringLiteral("quellmark"));
#endif
    }

    // Call this before the form is opened. A failed check in here marks the test as failed but
    // returns only from this helper, so the calling test still runs on. The file is closed, and
    // its bytes flushed, when the function returns.
    void writeOwnCopy(const QString& name, const QByteArray& bytes) const {
        QVERIFY(QDir().mkpath(ownFolder()));
        QFile file(QDir(ownFolder()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Each shipped file holds one line, its own name.
    static void writeShippedFiles(const FormFixture& fixture) {
        // Because every file has different contents, a list filled from the wrong file shows up in
        // the comparison.
        for (const QString& name : dataFileNames())
            fixture.writeFile(name, name.toLatin1() + "\r\n");
    }

private slots:
    void initTestCase() {
        // When this check fails, Qt Test runs none of the test functions, so nothing is written to
        // a folder that was never made.
        QVERIFY(m_dataHome.isValid());
#ifdef Q_OS_WIN
        // This has to come before the first use of ownFolder(): cleanup() deletes that folder with
        // all its contents, and without test mode it would be the user's real one.
        QStandardPaths::setTestModeEnabled(true);
#else
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
#endif
    }

    // Runs after each test function and after each data row. Removing a folder that does not exist
    // counts as success, so tests that write no own copy pass here as well.
    void cleanup() {
        QVERIFY(QDir(ownFolder()).removeRecursively());
    }

    void loadsEachFileIntoItsList() {
        FormFixture fixture;
        fixture.writeFile(QLatin1String(kExchangeCatalogueFile),
                          "http://a.example.com/\r\nhttp://b.example.com/\r\n");
        fixture.writeFile(QLatin1String(kExchangeReferralsFile), "http://a.example.com/?ref=1\r\n");
        fixture.writeFile(QLatin1String(kCashCatalogueFile), "http://cash.example.net/\r\n");
        // The second line is no address at all, yet it is expected as an entry: loading does not
        // judge what a line holds.
        fixture.writeFile(QLatin1String(kCashReferralsFile),
                          "http://cash.example.net/?r=2\r\nx\r\n");
        Form1& form = fixture.open();
        // The extra parentheses keep the preprocessor from taking the comma inside the braces as
        // one between macro arguments.
        QCOMPARE(controlsOf(form).List1->Entries(),
                 (QStringList{"http://a.example.com/", "http://b.example.com/"}));
        QCOMPARE(controlsOf(form).List3->Entries(), QStringList{"http://a.example.com/?ref=1"});
        QCOMPARE(controlsOf(form).List4->Entries(), QStringList{"http://cash.example.net/"});
        QCOMPARE(controlsOf(form).List5->Entries(),
                 (QStringList{"http://cash.example.net/?r=2", "x"}));
        QVERIFY(fixture.messages.shown.isEmpty());
        for (ListBox* list : {controlsOf(form).List1, controlsOf(form).List3,
                              controlsOf(form).List4, controlsOf(form).List5})
            QVERIFY(list->Text().isEmpty()); // nothing selected after loading
        QVERIFY(controlsOf(form).Frame1->isHidden());
        QVERIFY(controlsOf(form).Frame3->isHidden());
        // Both referral lists start out hidden, though they have been filled by now. isHidden()
        // asks about the widget's own state, so a hidden parent alone would not satisfy it.
        QVERIFY(controlsOf(form).List3->isHidden());
        QVERIFY(controlsOf(form).List5->isHidden());
    }

    void lineRules_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        // No bytes give no entry, unlike the last row, where a single line end gives one empty
        // entry.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("CR LF at the end adds no entry")
            << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("last line without line end")
            << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("blank line in the middle")
            << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
        // LF alone does not end a line. The three LFs, the last one included, stay in the text, so
        // the six bytes make one entry of six characters.
        QTest::newRow("LF-only file is one entry")
            << QByteArray("a\nb\nc\n") << QStringList{"a\nb\nc\n"};
        // CR ends a line by itself, while CR LF together counts as one end. Were it counted as
        // two, "a\r\nb" would give an empty entry between a and b.
        QTest::newRow("lone CR ends a line") << QByteArray("a\rb") << QStringList{"a", "b"};
        QTest::newRow("blanks kept")
            << QByteArray("  a  \r\n\tb \r\n") << QStringList{"  a  ", "\tb "};
        // A hex escape takes in every hex digit that follows it. The letters u and p are none, so
        // each escape stops at AC; a detail starting with a to f or a digit would need the literal
        // split.
        QTest::newRow("0xAC is the separator")
            << QByteArray("http://s.example.com/\xACu\xACp\r\n")
            << QStringList{"http://s.example.com/" + kNot + "u" + kNot + "p"};
        // Byte 0x80 becomes U+20AC, 0xE9 stays U+00E9 and 0x9F becomes U+0178. Read as Latin-1,
        // the first and last would turn into control characters, so this row tells the two
        // encodings apart.
        QTest::newRow("Windows-1252 high bytes")
            << QByteArray("\x80\xE9\x9F\r\n") << QStringList{QStringLiteral("\u20AC\u00E9\u0178")};
        QTest::newRow("a lone line end is one empty entry")
            << QByteArray("\r\n") << QStringList{""};
    }

    void lineRules() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        FormFixture fixture;
        fixture.writeFile(QLatin1String(kExchangeCatalogueFile), bytes);
        Form1& form = fixture.open();
        QCOMPARE(controlsOf(form).List1->Entries(), entries);
    }

    void missingFileIsPassedOverSilently_data() {
        QTest::addColumn<QString>("missing");
        for (const char* name : kDataFiles)
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void missingFileIsPassedOverSilently() {
        QFETCH(QString, missing);
        FormFixture fixture;
        QStringList names;
        for (const char* name : kDataFiles)
            names << QLatin1String(name);
        for (const QString& name : names) {
            if (name != missing)
                fixture.writeFile(name, name.toLatin1() + "\r\n");
        }
        Form1& form = fixture.open();
        const QList<ListBox*> lists = {controlsOf(form).List1, controlsOf(form).List3,
                                       controlsOf(form).List4, controlsOf(form).List5};
        // With names[1] missing, for example, lists[1], which is List3, must be empty while the
        // other three each hold their own file's name.
        for (int i = 0; i < names.size(); ++i) {
            const QStringList expected =
                names[i] == missing ? QStringList{} : QStringList{names[i]};
            QCOMPARE(lists[i]->Entries(), expected);
        }
        QVERIFY(fixture.messages.shown.isEmpty());
    }

    void unreadableFileIsPassedOver() {
        // A folder where a data file should be cannot be read as one.
        FormFixture fixture;
        QVERIFY(QDir(fixture.folder()).mkdir(QLatin1String(kExchangeCatalogueFile)));
        fixture.writeFile(QLatin1String(kCashCatalogueFile), "c\r\n");
        Form1& form = fixture.open();
        QCOMPARE(controlsOf(form).List1->ListCount(), 0);
        // The failure stays with its one file: the files after it are still loaded.
        QCOMPARE(controlsOf(form).List4->Entries(), QStringList{"c"});
    }

    void ownCopyTakesTheShippedFilesPlace_data() {
        QTest::addColumn<QString>("own");
        for (const QString& name : dataFileNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    // File by file: the user's copy of one data file replaces that file alone, read by the same
    // rules, and the others still come from beside the program.
    void ownCopyTakesTheShippedFilesPlace() {
        QFETCH(QString, own);
        FormFixture fixture;
        writeShippedFiles(fixture);
        // One copy tries three line rules at once: the blank at the end of the first line is kept,
        // the empty line becomes an empty entry, and 0xAC becomes the separator.
        writeOwnCopy(own, "http://mine.example.org/ \r\n\r\nsecond\xAC\r\n");
        Form1& form = fixture.open();
        const QList<ListBox*> lists = {controlsOf(form).List1, controlsOf(form).List3,
                                       controlsOf(form).List4, controlsOf(form).List5};
        const QStringList names = dataFileNames();
        for (int i = 0; i < names.size(); ++i) {
            const QStringList expected =
                names[i] == own ? QStringList{"http://mine.example.org/ ", "", "second" + kNot}
                                : QStringList{names[i]};
            QCOMPARE(lists[i]->Entries(), expected);
        }
        QVERIFY(fixture.messages.shown.isEmpty());
    }

    void emptyOwnCopyGivesAnEmptyList() {
        FormFixture fixture;
        writeShippedFiles(fixture);
        // The copy exists with a length of zero. That it exists is what counts, so the shipped
        // file's one line must not appear in List5.
        writeOwnCopy(QLatin1String(kCashReferralsFile), {});
        Form1& form = fixture.open();
        QCOMPARE(controlsOf(form).List5->ListCount(), 0);
        QCOMPARE(controlsOf(form).List4->Entries(), QStringList{QLatin1String(kCashCatalogueFile)});
        QVERIFY(fixture.messages.shown.isEmpty());
    }

    // A copy of the user's that cannot be read is told, naming it, and is not silently replaced
    // by the shipped list; the other lists load as ever.
    void unreadableOwnCopyIsTold_data() {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("a folder in its place") << false;
#ifndef Q_OS_WIN
        // Qt makes a shortcut file on Windows, which is a file like any other.
        QTest::newRow("a link that leads nowhere") << true;
#endif
    }

    void unreadableOwnCopyIsTold() {
        QFETCH(bool, dangling);
        FormFixture fixture;
        writeShippedFiles(fixture);
        QVERIFY(QDir().mkpath(ownFolder()));
        // The message is expected to hold this very path, so it is built once and used both to
        // make the obstacle and to check the text.
        const QString own = QDir(ownFolder()).filePath(QLatin1String(kExchangeCatalogueFile));
        // The link's target is never created. QFile::exists() follows links and says false for
        // such a one, so a plain check for existence would take the copy for absent and load the
        // shipped list.
        if (dangling)
            QVERIFY(QFile::link(ownFolder() + QStringLiteral("/gone"), own));
        else
            QVERIFY(QDir().mkdir(own));
        Form1& form = fixture.open();
        QCOMPARE(controlsOf(form).List1->ListCount(), 0);
        QCOMPARE(controlsOf(form).List3->Entries(),
                 QStringList{QLatin1String(kExchangeReferralsFile)});
        QCOMPARE(fixture.messages.shown.size(), 1);
        const QString message = fixture.messages.shown.constFirst();
        // Only the start and the end are compared; the reason between them is left open.
        QVERIFY2(message.startsWith(QStringLiteral("Cannot read your own list ") + own + ": "),
                 qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral(
                     "Its list stays empty. Make the file readable for you, or remove it to use "
                     "the list that comes with Quellmark.")),
                 qPrintable(message));
    }

    void overlongFileLoadsWhatTheListHolds() {
        FormFixture fixture;
        QByteArray bytes;
        for (int i = 0; i < ListBox::kMaxEntries + 10; ++i)
            bytes += "http://site" + QByteArray::number(i) + ".example.com/\r\n";
        fixture.writeFile(QLatin1String(kExchangeReferralsFile), bytes);
        Form1& form = fixture.open();
        QCOMPARE(controlsOf(form).List3->ListCount(), 32767);
        // Sites are numbered from 0, so the 32767th and last entry is site 32766. The lines beyond
        // the limit are dropped from the end of the file, not from its start.
        QCOMPARE(controlsOf(form).List3->List(32766),
                 QStringLiteral("http://site32766.example.com/"));
    }

    void appPathEndsInOneSeparator_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("appPath");
        QTest::newRow("plain folder") << "/opt/quellmark"
                                      << "/opt/quellmark/";
        QTest::newRow("already ends in one") << "/opt/quellmark/"
                                             << "/opt/quellmark/";
        // The root is already a separator, so adding another without looking would give "//".
        QTest::newRow("file-system root") << "/"
                                          << "/";
        QTest::newRow("blanks kept") << "/home/a b/q"
                                     << "/home/a b/q/";
    }

    void appPathEndsInOneSeparator() {
        QFETCH(QString, folder);
        QFETCH(QString, appPath);
        FormFixture fixture;
        // In the system's own notation: backslashes on Windows, where the classic AppPath ends in
        // one.
        QCOMPARE(fixture.openIn(folder).AppPath(), QDir::toNativeSeparators(appPath));
    }

    void dataFilesAreFoundThroughAFolderEndingInASeparator() {
        FormFixture fixture;
        fixture.writeFile(QLatin1String(kExchangeCatalogueFile), "a\r\n");
        QCOMPARE(controlsOf(fixture.openIn(fixture.folder() + "/")).List1->Entries(),
                 QStringList{"a"});
    }

    void closeRequestsAreRefused() {
        FormFixture fixture;
        Form1& form = fixture.open();
        QVERIFY(!form.close()); // the window manager's close, Alt+F4
        QVERIFY(form.isVisible());
        // A close event starts out accepted, so finding it not accepted shows that the form itself
        // refused it.
        QCloseEvent event;
        QApplication::sendEvent(&form, &event);
        QVERIFY(!event.isAccepted());
        QVERIFY(form.isVisible());
    }

    void quitEndsTheProgram() {
        FormFixture fixture;
        fixture.writeFile(QLatin1String(kExchangeCatalogueFile), "a\r\n");
        Form1& form = fixture.open();
        // The program's event loop ends once Quit has closed its one window; the guard only
        // keeps a broken Quit from hanging the test.
        QTimer::singleShot(0, &form, [&form] { controlsOf(form).mnuQuit->trigger(); });
        QTimer guard;
        guard.setSingleShot(true);
        // Exit code 1 sets a timeout apart from a normal end, which gives 0 in the comparison
        // below.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        // The timer can fire only while exec() runs. It is destroyed with this function, so it
        // cannot end the event loop of a later test.
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!form.isVisible());
        QVERIFY(fixture.messages.shown.isEmpty()); // nothing asked, nothing saved
    }
};

// The form is made of widgets, so the test needs the application object that this macro creates
// before running the class.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
