// SPDX-License-Identifier: GPL-3.0-or-later
// Another program on the same desktop: a small window that takes the focus when shown, and reads
// or replaces the clipboard when told. Commands on stdin, one a line: "read" (answers
// "offer: <formats, comma-separated> text: <the text as hex>", or "offer: none"), "copy <text>",
// "hide", "show". It reports "active" and "inactive" as the focus comes and goes, and "key" for
// each key pressed in it: the desktop takes a clipboard change only after the program's input.
#include "support/ProbeLines.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QRasterWindow>

using quellmark::testing::say;

namespace {

QByteArray describeClipboard() {
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    if (!held || held->formats().isEmpty())
        return "offer: none";
    return "offer: " + held->formats().join(QLatin1Char(',')).toUtf8() +
           " text: " + held->data(QStringLiteral("text/plain")).toHex();
}

class Window final : public QRasterWindow {
protected:
    void keyPressEvent(QKeyEvent*) override { say("key"); }
};

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    Window window;
    window.resize(200, 100);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged,
                     [](Qt::ApplicationState state) {
                         say(state == Qt::ApplicationActive ? "active" : "inactive");
                     });

    const quellmark::testing::StdinLines commands([&](const QByteArray& line) {
        if (line == "read")
            say(describeClipboard());
        else if (line.startsWith("copy ")) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(line.mid(5)));
            say("copied");
        } else if (line == "hide")
            window.hide();
        else if (line == "show")
            window.show();
    });

    window.show();
    return QGuiApplication::exec();
}
