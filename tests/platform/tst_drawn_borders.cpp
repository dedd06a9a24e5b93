// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's etched border and the face button's outline and bevel at the scale factors desktops
// use: every line whole device pixels of its own colour, as thick as the scale makes a pixel, all
// along each side. Qt's helpers for the same shapes (qDrawShadeRect, qDrawWinButton) are held to
// the same reading, which shows why the controls draw these lines themselves.
#include "platform/controls/FaceButton.h"
#include "platform/controls/Frame.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <qdrawutil.h>

using namespace quellmark;

namespace {

enum class Shape { Frame, Button, PressedButton };

// Colours far apart, so that a blend of two is none of them.
const QColor kWindow(0xE0, 0xE0, 0xE0);
const QColor kDark(0x40, 0x40, 0x90);
const QColor kLight(0xFF, 0xFF, 0x60);
const QColor kFace(0x30, 0xA0, 0x60);
const QColor kButtonText(0x00, 0x00, 0x00);

constexpr QSize kSize(60, 40);

QPalette colours() {
    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, kWindow);
        palette.setColor(group, QPalette::Dark, kDark);
        palette.setColor(group, QPalette::Light, kLight);
        palette.setColor(group, QPalette::Button, kFace);
        palette.setColor(group, QPalette::ButtonText, kButtonText);
    }
    return palette;
}

QImage canvas(qreal scale) {
    QImage image(qRound(kSize.width() * scale), qRound(kSize.height() * scale),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(kWindow);
    return image;
}

QImage drawnByControl(Shape shape, qreal scale) {
    QImage image = canvas(scale);
    if (shape == Shape::Frame) {
        Frame frame(QString{});
        frame.setPalette(colours());
        frame.resize(kSize);
        frame.render(&image);
    } else {
        FaceButton button(QString{});
        button.setPalette(colours());
        button.resize(kSize);
        button.setDown(shape == Shape::PressedButton);
        button.render(&image);
    }
    return image;
}

QImage drawnByQt(Shape shape, qreal scale) {
    QImage image = canvas(scale);
    QPainter painter(&image);
    if (shape == Shape::Frame) {
        const int top = Frame(QString{}).borderTop();
        qDrawShadeRect(&painter, 0, top, kSize.width(), kSize.height() - top, colours(), true);
    } else {
        // The button's colours put where qDrawWinButton takes them: the outline from the light
        // and shadow roles, the bevel from the button and dark roles.
        QPalette palette = colours();
        palette.setColor(QPalette::Light, kButtonText);
        palette.setColor(QPalette::Shadow, kButtonText);
        palette.setColor(QPalette::Button, kFace.lighter(125));
        palette.setColor(QPalette::Dark, kFace.darker(125));
        const QBrush face(kFace);
        qDrawWinButton(&painter, 0, 0, kSize.width(), kSize.height(), palette,
                       shape == Shape::PressedButton, &face);
    }
    return image;
}

struct Run {
    QRgb colour;
    int length;
};

// The runs of one colour met walking from `from` by `step` until `count` runs are known.
QList<Run> runs(const QImage& image, QPoint from, QPoint step, int count) {
    QList<Run> found;
    for (QPoint at = from; image.rect().contains(at); at += step) {
        const QRgb colour = image.pixel(at) & RGB_MASK;
        if (!found.isEmpty() && found.last().colour == colour) {
            ++found.last().length;
            continue;
        }
        if (found.size() == count)
            break;
        found += Run{colour, 1};
    }
    return found;
}

// Why the two lines along the sides of the shape in image are not whole pixels, or an empty
// string when they are. Walking in from each edge at every point of the side (the corners
// aside), a line of the outer colour comes first, then one of the inner colour, then the inside,
// each at least a pixel thick and both together as thick as two pixels at this scale.
QString brokenLines(const QImage& image, Shape shape) {
    const qreal scale = image.devicePixelRatio();
    const int lines = qRound(2 * scale);
    const int width = image.width();
    const int height = image.height();
    const bool frame = shape == Shape::Frame;
    const bool pressed = shape == Shape::PressedButton;
    const QRgb lit = (pressed ? kFace.darker(125) : kFace.lighter(125)).rgb() & RGB_MASK;
    const QRgb shaded = (pressed ? kFace.lighter(125) : kFace.darker(125)).rgb() & RGB_MASK;
    const QRgb outline = kButtonText.rgb() & RGB_MASK;
    // The frame's top line lies below the caption's middle: the walk down starts on the window.
    const int skipTop = frame ? 1 : 0;
    const int top = frame ? qRound(Frame(QString{}).borderTop() * scale) : 0;
    struct Side {
        const char* name;
        QPoint from;
        QPoint step;
        QPoint along;
        int length;
        int skip;
        QRgb outer;
        QRgb inner;
    };
    const QRgb dark = kDark.rgb() & RGB_MASK;
    const QRgb light = kLight.rgb() & RGB_MASK;
    const QList<Side> sides = {
        {"left",
         {0, top},
         {1, 0},
         {0, 1},
         height - top,
         0,
         frame ? dark : outline,
         frame ? light : lit},
        {"top",
         {0, 0},
         {0, 1},
         {1, 0},
         width,
         skipTop,
         frame ? dark : outline,
         frame ? light : lit},
        {"right",
         {width - 1, top},
         {-1, 0},
         {0, 1},
         height - top,
         0,
         frame ? light : outline,
         frame ? dark : shaded},
        {"bottom",
         {0, height - 1},
         {0, -1},
         {1, 0},
         width,
         0,
         frame ? light : outline,
         frame ? dark : shaded},
    };
    const int corner = qRound(3 * scale);
    for (const Side& side : sides) {
        for (int i = corner; i < side.length - corner; ++i) {
            const QPoint from = side.from + side.along * i;
            const QList<Run> found = runs(image, from, side.step, side.skip + 3);
            const QString where = QStringLiteral("%1 side, pixel %2").arg(side.name).arg(i);
            if (found.size() < side.skip + 3)
                return where + QStringLiteral(": fewer than two lines");
            const Run& outer = found[side.skip];
            const Run& inner = found[side.skip + 1];
            if (outer.colour != side.outer || inner.colour != side.inner)
                return where + QStringLiteral(": lines of other colours");
            if (outer.length + inner.length != lines)
                return where + QStringLiteral(": lines %1 and %2 pixels thick at scale %3")
                                   .arg(outer.length)
                                   .arg(inner.length)
                                   .arg(scale);
        }
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Shape)

class DrawnBordersTest final : public QObject {
    Q_OBJECT
private slots:
    void linesAreWholePixels_data() {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<qreal>("scale");
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            const QByteArray at = "@" + QByteArray::number(scale);
            QTest::newRow("frame" + at) << Shape::Frame << scale;
            QTest::newRow("button" + at) << Shape::Button << scale;
            QTest::newRow("pressed button" + at) << Shape::PressedButton << scale;
        }
    }

    void linesAreWholePixels() {
        QFETCH(Shape, shape);
        QFETCH(qreal, scale);
        QCOMPARE(brokenLines(drawnByControl(shape, scale), shape), QString());
    }

    // Qt's helper in place of the control's own lines, in the same colours: the same picture only
    // for the frame at scale 1. qDrawShadeRect rounds each line up to whole device pixels on its
    // own, so at 1.5 its two lines are four pixels thick where two logical pixels are three, and
    // at 2 the lines meet at the corners on a slant. qDrawWinButton draws its lines one device
    // pixel thick at any scale, and at 1 it turns the bevel's corners the other way.
    void qtHelpersDrawOtherwise_data() {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("same");
        QTest::addColumn<bool>("whole");
        QTest::newRow("qDrawShadeRect@1") << Shape::Frame << 1.0 << true << true;
        QTest::newRow("qDrawShadeRect@1.5") << Shape::Frame << 1.5 << false << false;
        QTest::newRow("qDrawShadeRect@2") << Shape::Frame << 2.0 << false << true;
        QTest::newRow("qDrawWinButton@1") << Shape::Button << 1.0 << false << true;
        QTest::newRow("qDrawWinButton@1.5") << Shape::Button << 1.5 << false << false;
        QTest::newRow("qDrawWinButton@2") << Shape::Button << 2.0 << false << false;
        QTest::newRow("qDrawWinButton pressed@2") << Shape::PressedButton << 2.0 << false << false;
    }

    void qtHelpersDrawOtherwise() {
        QFETCH(Shape, shape);
        QFETCH(qreal, scale);
        QFETCH(bool, same);
        QFETCH(bool, whole);
        const QImage byQt = drawnByQt(shape, scale);
        QCOMPARE(byQt == drawnByControl(shape, scale), same);
        QCOMPARE(brokenLines(byQt, shape).isEmpty(), whole);
    }
};

QTEST_MAIN(DrawnBordersTest)
#include "tst_drawn_borders.moc"
