// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the installed Windows program as a Qt generic plugin (QT_PLUGIN_PATH names its
// folder, QT_QPA_GENERIC_PLUGINS=quellmarkinstallprobe asks Qt to load it), so that a test sees
// what that very binary, started from its Start-menu shortcut or its folder, does -- as the Linux
// package's checks preload their probe, and without the program carrying a test switch of its own.
//
// Once the window has painted, the probe does what QUELLMARK_PROBE_DO says with the window's own
// buttons, as a user would:
//   show          nothing more
//   save <file>   puts the catalogue's first site in the bundle, gives it a username and a
//                 password, and saves the bundle to <file> through the save dialog
//   open <file>   opens <file> through the open dialog
// then writes to the file QUELLMARK_PROBE_REPORT names, one "<what> <value>" a line, UTF-8:
//   program <path>      the program's own file
//   painted <yes|no>    the window was on screen when it painted
//   library <path>      each folder Qt looks for plugins in
//   module <path>       each DLL loaded in the process
//   message <text>      each message the program showed (each is answered with OK)
//   entry <text>        each entry of the bundle list, password included, after the action
// and ends the event loop.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <vector>
#include <windows.h>

// After windows.h, whose types it uses.
#include <psapi.h>

namespace {

const QString kUser = QStringLiteral("probe-user");
// A character beyond ASCII, as the Windows-1252 bundle text carries it.
const QString kPassword = QStringLiteral("pr%1be-pass-42").arg(QChar(0xF6));

QStringList loadedModules() {
    std::vector<HMODULE> modules(1024);
    DWORD needed = 0;
    QStringList paths;
    if (!EnumProcessModules(GetCurrentProcess(), modules.data(),
                            static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed))
        return paths;
    modules.resize(qMin<size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (HMODULE module : modules) {
        wchar_t path[MAX_PATH * 4];
        const DWORD length = GetModuleFileNameW(module, path, DWORD(std::size(path)));
        if (length > 0)
            paths.append(QString::fromWCharArray(path, int(length)));
    }
    return paths;
}

template <typename T> T* control(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("install probe: the window has no %s", name);
    return found;
}

void selectFirstRow(QAbstractItemView& view) {
    const QModelIndex first = view.model()->index(0, 0);
    view.selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
}

class Probe final : public QObject {
public:
    Probe() {
        // Qt's own file dialog, whose name box the probe can fill; Windows' would be out of reach.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        const QStringList action =
            qEnvironmentVariable("QUELLMARK_PROBE_DO").split(QLatin1Char(' '));
        m_action = action.value(0);
        m_file = action.mid(1).join(QLatin1Char(' '));
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        if (event->type() == QEvent::Paint && !m_started &&
            widget->objectName() == QLatin1String("Form1")) {
            m_started = true;
            m_painted = widget->windowHandle() && widget->windowHandle()->isExposed();
            QPointer<QWidget> window = widget;
            QTimer::singleShot(0, this, [this, window] {
                if (window)
                    act(*window);
            });
        } else if (event->type() == QEvent::Show) {
            answer(*widget);
        }
        return false;
    }

private:
    // Dialogs are answered from the event loop they run in, once they are up.
    void answer(QWidget& widget) {
        if (auto* dialog = qobject_cast<QFileDialog*>(&widget)) {
            QPointer<QFileDialog> up = dialog;
            QTimer::singleShot(0, dialog, [up, file = m_file] {
                if (!up)
                    return;
                up->selectFile(file);
                // QFileDialog's own accept() is protected; through QDialog it is the same call.
                static_cast<QDialog*>(up.data())->accept();
            });
        } else if (auto* box = qobject_cast<QMessageBox*>(&widget)) {
            m_lines.append(QStringLiteral("message ") + box->text());
            QPointer<QMessageBox> up = box;
            QTimer::singleShot(0, box, [up] {
                if (up)
                    up->accept();
            });
        }
    }

    void act(QWidget& window) {
        auto* bundle = control<QAbstractItemView>(window, "List2");
        if (m_action == QLatin1String("save")) {
            selectFirstRow(*control<QAbstractItemView>(window, "List1"));
            control<QAbstractButton>(window, "Command1")->click();
            selectFirstRow(*bundle);
            control<QLineEdit>(window, "Text1")->setText(kUser);
            control<QLineEdit>(window, "Text2")->setText(kPassword);
            control<QAbstractButton>(window, "Command3")->click();
            control<QAbstractButton>(window, "Command5")->click();
        } else if (m_action == QLatin1String("open")) {
            control<QAbstractButton>(window, "Command4")->click();
        } else if (m_action != QLatin1String("show")) {
            qFatal("install probe: QUELLMARK_PROBE_DO is neither show, save nor open");
        }

        QStringList lines = {QStringLiteral("program ") +
                                 QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
                             QStringLiteral("painted ") + QLatin1String(m_painted ? "yes" : "no")};
        for (const QString& folder : QCoreApplication::libraryPaths())
            lines.append(QStringLiteral("library ") + QDir::toNativeSeparators(folder));
        for (const QString& module : loadedModules())
            lines.append(QStringLiteral("module ") + module);
        lines += m_lines;
        const QAbstractItemModel& entries = *bundle->model();
        for (int row = 0; row < entries.rowCount(); ++row)
            lines.append(QStringLiteral("entry ") +
                         entries.index(row, 0).data(Qt::EditRole).toString());

        QFile report(qEnvironmentVariable("QUELLMARK_PROBE_REPORT"));
        const bool written =
            report.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            report.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) > 0;
        report.close();
        QCoreApplication::exit(written ? 0 : 1);
    }

    QString m_action;
    QString m_file;
    QStringList m_lines;
    bool m_started = false;
    bool m_painted = false;
};

} // namespace

class InstallProbePlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "install_probe.json")

public:
    QObject* create(const QString&, const QString&) override { return new Probe; }
};

#include "install_probe.moc"
