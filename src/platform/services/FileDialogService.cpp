// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/FileDialogService.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace quellmark {

QtFileDialogService::QtFileDialogService(QWidget* parent)
    : m_parent(parent) {}

std::optional<QString> QtFileDialogService::getOpenFileName(const FileDialogRequest& request) {
    return run(request, false);
}

std::optional<QString> QtFileDialogService::getSaveFileName(const FileDialogRequest& request) {
    return run(request, true);
}

std::optional<QString> QtFileDialogService::run(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(request.filter);
    dialog.setDirectory(request.initialFolder);
    if (!request.initialFileName.isEmpty())
        dialog.selectFile(request.initialFileName);
    QPointer<QWidget> before = QApplication::activeWindow();
    const int result = dialog.exec();
    // Closing the dialog can leave the window with the keyboard on screen yet not active to Qt:
    // keys still reach it, but a screen reader, told of no focus, says nothing at all. The
    // window that had the keyboard asks for it again.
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
