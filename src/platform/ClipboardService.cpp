/*
 * Passes each call straight to the application-wide clipboard, so a QGuiApplication must exist
 * before either is used.
 */
#include "platform/ClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quellmark {

void QtClipboardService::Clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboardService::SetText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

} // namespace quellmark
