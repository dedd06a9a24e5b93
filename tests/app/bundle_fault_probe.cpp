// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a bundle through the real window and reports what the user would have seen, so that the
// fault tests can run a save under a file size limit or as another user.
//
//   bundle_fault_probe <data home> <bundle path> <entries> [program folder]

#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <data home> <bundle path> <entries> [program folder]\n",
                     argv[0]);
        return 2;
    }
    // The key lives in the data home the test gives, never in the real one.
    qputenv("XDG_DATA_HOME", argv[1]);
    qputenv("HOME", argv[1]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    quellmark::testing::FormFixture fixture;
    quellmark::Form1& form =
        argc == 5 ? fixture.openIn(QString::fromLocal8Bit(argv[4])) : fixture.open();
    const quellmark::testing::FormControls controls = quellmark::testing::controlsOf(form);
    const int entries = QByteArray(argv[3]).toInt();
    for (int i = 0; i < entries; ++i) {
        controls.List2->AddItem(
            QStringLiteral("http://example.com/site/%1").arg(i, 6, 10, QChar('0')) + QChar(0xAC) +
            QStringLiteral("someone") + QChar(0xAC) + QStringLiteral("pass-%1").arg(i));
    }
    fixture.fileDialogs.queueFile(QString::fromLocal8Bit(argv[2]));
    quellmark::testing::click(controls.Command5);

    std::printf("dialogs: %d\n", static_cast<int>(fixture.fileDialogs.shown.size()));
    for (const auto& dialog : fixture.fileDialogs.shown)
        std::printf("folder: %s\n", qPrintable(dialog.request.initialFolder));
    for (const QString& message : fixture.messages.shown)
        std::printf("message: %s\n", qPrintable(message));
    return 0;
}
