/*
 * Shows a prompt, as plain text rather than markup, in a modal box and returns once it is closed.
 */
#include "platform/MessageService.h"

#include <QMessageBox>

namespace quellmark {

QtMessageService::QtMessageService(QWidget* parent)
    : m_parent(parent) {}

void QtMessageService::MsgBox(const QString& prompt) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quellmark"), prompt, QMessageBox::Ok,
                    m_parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace quellmark
