// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/FileDialogService.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace quellmark {

namespace {

// Closes its own pop-ups (the file name's completions, the list of types) before it hides. With
// one still open, the window beneath gets the keyboard back while Qt counts the pop-up as holding
// it: Qt passes over that activation as a stray, and does not look at it again once the pop-up
// has closed. The window then has the keyboard but is not active to Qt, so a screen reader is
// told nothing in it until the focus moves. Every way of closing the dialog (its buttons, Enter,
// Escape, the title bar's close, a quit signal) passes through done().
class PopupClosingFileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void done(int result) override {
        // While the dialog is modal, every pop-up is its own. Bounded: one that will not close
        // must not hold the dialog open.
        for (int left = 8; left > 0; --left) {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                break;
            popup->close();
        }
        QFileDialog::done(result);
    }
};

} // namespace

QtFileDialogService::QtFileDialogService(QWidget* parent)
    : m_parent(parent) {}

std::optional<QString> QtFileDialogService::getOpenFileName(const FileDialogRequest& request) {
    return run(request, false);
}

std::optional<QString> QtFileDialogService::getSaveFileName(const FileDialogRequest& request) {
    return run(request, true);
}

std::optional<QString> QtFileDialogService::run(const FileDialogRequest& request, bool save) {
    PopupClosingFileDialog dialog(m_parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(request.filter);
    dialog.setDirectory(request.initialFolder);
    if (!request.initialFileName.isEmpty())
        dialog.selectFile(request.initialFileName);
    QPointer<QWidget> before = QApplication::activeWindow();
    const int result = dialog.exec();
    // The desktop normally gives the keyboard back to the window the dialog covered; where it
    // does not (no window manager, a compositor that leaves it unfocused), the window asks.
    if (before && before->isVisible() && !before->isActiveWindow())
        before->activateWindow();
    if (result != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(chosen.first());
}

} // namespace quellmark
