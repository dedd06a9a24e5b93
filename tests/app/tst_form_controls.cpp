// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' one way to the window's controls finds each by its name, and stops the test at once,
// naming the control, when the window lacks it, has it twice or has it as something else, rather
// than handing the test a wrong control or none.
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstring>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

using namespace quellmark;
using namespace quellmark::testing;

namespace {

constexpr char kFaultOption[] = "--fault";

// Gives the window the fault named, then looks its controls up.
int lookUpWith(const QString& fault) {
    FormFixture fixture;
    Form1& form = fixture.open();
    if (fault == QLatin1String("missing")) {
        form.findChild<QPushButton*>(QStringLiteral("Command5"))->setObjectName(QString());
    } else if (fault == QLatin1String("doubled")) {
        (new QLabel(form.centralWidget()))->setObjectName(QStringLiteral("List2"));
    } else if (fault == QLatin1String("another type")) {
        form.findChild<QPlainTextEdit*>(QStringLiteral("Text3"))->setObjectName(QString());
        (new QLabel(form.centralWidget()))->setObjectName(QStringLiteral("Text3"));
    }
    const FormControls controls = controlsOf(form);
    return controls.Command5 && controls.List2 && controls.Text3 && controls.CDialog1 ? 0 : 1;
}

} // namespace

class FormControlsTest final : public QObject {
    Q_OBJECT

private slots:
    void lookupStopsOnAWrongWindow_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told"); // empty: the lookup succeeds
        QTest::newRow("control: the window as built") << QString() << QString();
        QTest::newRow("missing") << "missing"
                                 << "the window has no control named Command5";
        QTest::newRow("doubled") << "doubled"
                                 << "the window has more than one control named List2";
        QTest::newRow("another type") << "another type"
                                      << "the window's Text3 is a QLabel, not a QPlainTextEdit";
    }

    void lookupStopsOnAWrongWindow() {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        QProcess lookup;
#ifndef Q_OS_WIN
        // The stop is an abort; it leaves no core file behind.
        lookup.setChildProcessModifier([] {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        });
#endif
        lookup.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kFaultOption), fault});
        QVERIFY(lookup.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(lookup.readAllStandardError());
        if (told.isEmpty()) {
            QCOMPARE(lookup.exitStatus(), QProcess::NormalExit);
            QCOMPARE(lookup.exitCode(), 0);
        } else {
            QVERIFY2(lookup.exitStatus() == QProcess::CrashExit || lookup.exitCode() != 0,
                     qPrintable(errors));
            QVERIFY2(errors.contains(told), qPrintable(errors));
        }
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kFaultOption) == 0) {
        QApplication app(argc, argv);
        return lookUpWith(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    FormControlsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form_controls.moc"
