// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/FaceButton.h"

#include <QPainter>

namespace quellmark {

namespace {

// A one-pixel outline, then a one-pixel bevel.
constexpr int kBorder = 2;

} // namespace

FaceButton::FaceButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect FaceButton::faceRect() const {
    return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

void FaceButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    const QColor face = colours.color(QPalette::Button);
    const QColor text = colours.color(QPalette::ButtonText);
    const bool pressed = isDown() || isChecked();

    // The outline is in the caption's colour, which reads on the face by design; the bevel is a
    // lighter and a darker shade of the face, swapped while the button is held down.
    const QRect outer = rect();
    painter.fillRect(outer, text);
    const QRect bevel = outer.adjusted(1, 1, -1, -1);
    const QColor lit = face.lighter(125);
    const QColor shaded = face.darker(125);
    painter.fillRect(bevel, pressed ? shaded : lit);
    painter.fillRect(bevel.adjusted(1, 1, 0, 0), pressed ? lit : shaded);
    painter.fillRect(faceRect(), face);

    // A held-down caption moves a pixel down and right, as if pressed into the window.
    const QRect caption = pressed ? faceRect().translated(1, 1) : faceRect();
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                     this->text());

    if (hasFocus()) {
        QPen dots(text, 0, Qt::DotLine);
        painter.setPen(dots);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(faceRect().adjusted(1, 1, -2, -2));
    }
}

} // namespace quellmark
