// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/MessageService.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace quellmark {
namespace {

// Window managers draw the title beside their own icon and buttons and cut it short when the box
// is narrow, as a short prompt ("List empty!") makes it. Room for the title in a large bold
// title-bar font and for four title-bar buttons keeps it whole.
int widthForTitle(const QMessageBox& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    const QFontMetrics metrics(titleFont);
    return metrics.horizontalAdvance(box.windowTitle()) + 4 * 2 * metrics.height();
}

} // namespace

QtMessageService::QtMessageService(QWidget* parent)
    : m_parent(parent) {}

void QtMessageService::MsgBox(const QString& prompt) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quellmark"), prompt, QMessageBox::Ok,
                    m_parent);
    box.setTextFormat(Qt::PlainText);
    // QMessageBox sizes itself from its layout when shown; a spacer across its foot is the width
    // it honours.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(widthForTitle(box), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

} // namespace quellmark
