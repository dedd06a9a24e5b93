// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Frame.h"

#include <QPainter>

namespace quellmark {

namespace {

// The caption starts this far in from the frame's left edge, and keeps this much background on
// either side, so the border stops short of its first and last letters.
constexpr int kCaptionIndent = 8;
constexpr int kCaptionGap = 2;

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;

} // namespace

Frame::Frame(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent) {}

int Frame::borderTop() const {
    return fontMetrics().height() / 2;
}

QRect Frame::captionRect() const {
    if (title().isEmpty())
        return {};
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.boundingRect(QRect(), kTextFlags, title()).width();
    return QRect(kCaptionIndent - kCaptionGap, 0, width + 2 * kCaptionGap, metrics.height());
}

void Frame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The palette comes in the current colour group: disabled, or inactive in a window that is not
    // the active one.
    const QPalette& colours = palette();
    const QColor shadow = colours.color(QPalette::Dark);
    const QColor light = colours.color(QPalette::Light);
    const QRect caption = captionRect();

    // An etched border: a shadow line with a light line one pixel inside and to the right of it,
    // each drawn as whole pixels so that no scale factor blurs it. The top lines leave a gap for
    // the caption.
    const int top = borderTop();
    const int right = width() - 1;
    const int bottom = height() - 1;
    const auto horizontal = [&](int y, int from, int to, const QColor& colour) {
        if (caption.isEmpty() || y > caption.bottom()) {
            painter.fillRect(QRect(QPoint(from, y), QPoint(to, y)), colour);
            return;
        }
        if (from < caption.left())
            painter.fillRect(QRect(QPoint(from, y), QPoint(caption.left() - 1, y)), colour);
        if (to > caption.right())
            painter.fillRect(QRect(QPoint(caption.right() + 1, y), QPoint(to, y)), colour);
    };
    const auto vertical = [&](int x, int from, int to, const QColor& colour) {
        painter.fillRect(QRect(QPoint(x, from), QPoint(x, to)), colour);
    };
    horizontal(top, 0, right - 1, shadow);
    vertical(0, top, bottom - 1, shadow);
    vertical(right - 1, top, bottom - 1, shadow);
    horizontal(bottom - 1, 0, right - 1, shadow);
    horizontal(top + 1, 1, right - 2, light);
    vertical(1, top + 1, bottom - 2, light);
    vertical(right, top, bottom, light);
    horizontal(bottom, 0, right, light);

    if (caption.isEmpty())
        return;
    // The caption stands on the frame's own background, whatever lies beneath the frame.
    painter.fillRect(caption, colours.brush(QPalette::Window));
    painter.setPen(colours.color(foregroundRole()));
    painter.drawText(caption.adjusted(kCaptionGap, 0, -kCaptionGap, 0), kTextFlags, title());
}

} // namespace quellmark
