// SPDX-License-Identifier: GPL-3.0-or-later
// The plain-Qt reference window as a program of its own, built for Windows as Quellmark is and
// started from the release's folder, with its DLLs and plugins: what start-up costs there without
// any of Quellmark's code.
#include "ReferenceWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ReferenceWindow window;
    window.show();
    return app.exec();
}
