// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/ClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quellmark {
namespace {

// The mark that KDE's Klipper, and the clipboard managers that follow it, read as "do not keep".
const QString kPasswordManagerHint = QStringLiteral("x-kde-passwordManagerHint");
const QByteArray kSecret = QByteArrayLiteral("secret");

} // namespace

void QtClipboardService::Clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboardService::SetText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void QtClipboardService::SetSecretText(const QString& text) {
    auto* secret = new QMimeData;
    secret->setText(text);
    secret->setData(kPasswordManagerHint, kSecret);
    QGuiApplication::clipboard()->setMimeData(secret); // the clipboard takes ownership
}

bool QtClipboardService::HoldsSecretText(const QString& text) const {
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    // The list of formats first: what another program copied since is never fetched whole.
    return held && held->hasFormat(kPasswordManagerHint) &&
           held->data(kPasswordManagerHint) == kSecret && held->text() == text;
}

} // namespace quellmark
