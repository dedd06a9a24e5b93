// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the installed program (LD_PRELOAD) so that a test can see what that very binary,
// started the way a user starts it, put into its window -- without the program carrying any test
// switch of its own. When the main window is first shown and the event loop runs, the probe writes
// into $QUELLMARK_PROBE_DIR:
//   program.txt    the program folder the application resolved, then its desktop file name
//   <List>.txt     the rows of each list, one per line
// and ends the event loop. The program is never asked to close: its window refuses that.

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

bool writeLines(const QString& path, const QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    return file.write(bytes) == bytes.size();
}

int report(const QWidget& window) {
    const QString folder = qEnvironmentVariable("QUELLMARK_PROBE_DIR");
    if (folder.isEmpty()) {
        std::fprintf(stderr, "window probe: QUELLMARK_PROBE_DIR is not set\n");
        return 1;
    }
    if (!writeLines(folder + QLatin1String("/program.txt"),
                    {QCoreApplication::applicationDirPath(), QGuiApplication::desktopFileName()}))
        return 1;
    for (const char* name : {"List1", "List2", "List3", "List4", "List5"}) {
        const auto* view = window.findChild<const QAbstractItemView*>(QLatin1String(name));
        if (!view || !view->model()) {
            std::fprintf(stderr, "window probe: the window has no list %s\n", name);
            return 1;
        }
        const QAbstractItemModel& model = *view->model();
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows.append(model.index(row, 0).data(Qt::DisplayRole).toString());
        if (!writeLines(folder + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".txt"),
                        rows))
            return 1;
    }
    return 0;
}

class MainWindowWatcher final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() &&
            widget->objectName() == QLatin1String("Form1")) {
            // Report from the running event loop, once start-up has finished.
            QTimer::singleShot(0, widget, [widget] { QCoreApplication::exit(report(*widget)); });
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return false;
    }
};

void watchForMainWindow() {
    QCoreApplication::instance()->installEventFilter(
        new MainWindowWatcher(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForMainWindow)
