// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Label.h"

#include <QPainter>

namespace quellmark {

Label::Label(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    // Its text never mixes with what lies below: a label that was told not to fill its
    // background still gets one.
    if (!autoFillBackground())
        painter.fillRect(rect(), colours.brush(backgroundRole()));
    int flags = int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    // A label that names a control shows its access key, as a plain label does.
    if (buddy())
        flags |= Qt::TextShowMnemonic;
    painter.setPen(colours.color(foregroundRole()));
    painter.drawText(contentsRect(), flags, text());
}

} // namespace quellmark
