// SPDX-License-Identifier: GPL-3.0-or-later
// Frames, labels and the light cyan faces as the window draws them, read from its pixels in the
// desktop's palette and in a dark one, at the desktop's scale factor (CTest runs this at 1, 1.5
// and 2): a frame's top border runs through the middle of its caption and stops short of it, a
// label shows nothing but its own background and text, from its top edge, and the light cyan
// faces are one flat colour.
#include "platform/controls/FaceButton.h"
#include "platform/controls/Label.h"
#include "support/Contrast.h"
#include "support/FormControls.h"
#include "support/LookedWindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// The device pixels that lie wholly inside a widget's rectangle in a grab of window: a pixel that
// the rectangle's edge cuts at a fractional scale mixes it with its neighbour.
QRect innerDevicePixels(const QWidget& window, const QWidget& widget, const QRect& local) {
    const qreal ratio = window.devicePixelRatioF();
    const QPointF at = widget.mapTo(&window, local.topLeft());
    const auto first = [ratio](qreal logical) {
        return int(std::ceil(logical * ratio - 1e-6));
    };
    const auto last = [ratio](qreal logical) {
        return int(std::floor(logical * ratio + 1e-6)) - 1;
    };
    return QRect(QPoint(first(at.x()), first(at.y())),
                 QPoint(last(at.x() + local.width()), last(at.y() + local.height())));
}

// Temporarily draws a widget's text in no colour at all, so that what remains of its drawing is
// everything but the text.
class InvisibleText final {
public:
    explicit InvisibleText(QWidget* widget)
        : m_widget(widget)
        , m_palette(widget->palette())
        , m_ownPalette(widget->testAttribute(Qt::WA_SetPalette)) {
        QPalette blank = m_palette;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            blank.setColor(group, widget->foregroundRole(), Qt::transparent);
        widget->setPalette(blank);
    }
    // A widget that followed the window's palette goes back to following it.
    ~InvisibleText() { m_widget->setPalette(m_ownPalette ? m_palette : QPalette()); }
    InvisibleText(const InvisibleText&) = delete;
    InvisibleText& operator=(const InvisibleText&) = delete;

private:
    QWidget* m_widget;
    QPalette m_palette;
    bool m_ownPalette;
};

} // namespace

class LooksTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LookedWindow> m_window;

    Form1& formIn(Look look) { return m_window->in(look); }

    // Only the panel that holds widget is shown, so nothing lies over it by design.
    static QImage drawWindowFor(Form1& form, QWidget* widget) {
        controlsOf(form).Frame1->setVisible(controlsOf(form).Frame1->isAncestorOf(widget));
        controlsOf(form).Frame3->setVisible(controlsOf(form).Frame3->isAncestorOf(widget));
        return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // What the layout places over a widget's edge, with a device pixel around it for the seam.
    static QList<QRect> placedOver(const Form1& form, const QWidget& widget) {
        QList<QRect> over;
        for (QWidget* sibling :
             widget.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling != &widget && !sibling->isHidden() &&
                sibling->geometry().intersects(widget.geometry()))
                over << devicePixelsIn(form, *sibling, sibling->rect()).adjusted(-1, -1, 1, 1);
        }
        return over;
    }

    static bool inAny(const QList<QRect>& rects, const QPoint& at) {
        return std::any_of(rects.begin(), rects.end(),
                           [&](const QRect& rect) { return rect.contains(at); });
    }

    static void addLookRows(const QStringList& names) {
        for (const auto& [look, lookName] :
             {std::pair(Look::Desktop, "desktop"), std::pair(Look::Dark, "dark")})
            for (const QString& name : names)
                QTest::addRow("%s %s", lookName, qPrintable(name)) << look << name;
    }

private slots:
    void initTestCase() { m_window = std::make_unique<LookedWindow>(); }

    // A frame's top border runs through the middle of its caption, about half the caption's
    // height below the frame's top, and is broken where the caption stands.
    void frameBorderRunsThroughTheCaption_data() {
        QTest::addColumn<Look>("look");
        QTest::addColumn<QString>("frame");
        addLookRows({"Frame1", "Frame6", "Frame7"});
    }

    void frameBorderRunsThroughTheCaption() {
        QFETCH(Look, look);
        QFETCH(QString, frame);
        Form1& form = formIn(look);
        auto* box = form.findChild<QGroupBox*>(frame);
        QVERIFY(box);
        const qreal ratio = form.devicePixelRatioF();
        const QRgb ground = box->palette().color(QPalette::Window).rgb() & RGB_MASK;
        const int captionHeight = box->fontMetrics().height();
        // The strip of the caption's height along the frame's top, clear of the controls in it.
        const QRect strip = innerDevicePixels(form, *box, QRect(0, 0, box->width(), captionHeight));

        // The border's row, read on a column well to the right of the caption.
        const QImage picture = drawWindowFor(form, box);
        const int column = strip.left() + strip.width() * 3 / 4;
        int border = -1;
        for (int y = strip.top(); y <= strip.bottom() && border < 0; ++y)
            if ((picture.pixel(column, y) & RGB_MASK) != ground)
                border = y;
        QVERIFY2(border >= 0, "no top border within the caption's height");
        const qreal borderDown = (border - strip.top()) / ratio;
        QVERIFY2(std::abs(borderDown - captionHeight / 2.0) <= 1.5,
                 qPrintable(QStringLiteral("the border lies %1 px below the top; the caption is "
                                           "%2 px high")
                                .arg(borderDown)
                                .arg(captionHeight)));

        // What the caption's text adds to the picture: the pixels that change when it is put out
        // of sight. With it out of sight, nothing shows where it stands: the border is broken.
        QImage blank;
        {
            InvisibleText hidden(box);
            blank = drawWindowFor(form, box);
        }
        int inkTop = strip.bottom() + 1, inkBottom = -1, inkLeft = strip.right() + 1, inkRight = -1;
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            for (int x = strip.left(); x <= strip.right(); ++x) {
                if (picture.pixel(x, y) != blank.pixel(x, y)) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
            }
        }
        QVERIFY2(inkRight >= inkLeft, "the caption shows no text");
        QVERIFY2(inkLeft - strip.left() < strip.width() / 4, "the caption is not at the left end");
        QVERIFY2(inkTop < border && inkBottom > border,
                 qPrintable(QStringLiteral("caption ink from row %1 to %2, border at %3")
                                .arg(inkTop - strip.top())
                                .arg(inkBottom - strip.top())
                                .arg(border - strip.top())));
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = inkLeft; x <= inkRight; ++x)
                QVERIFY2((blank.pixel(x, y) & RGB_MASK) == ground,
                         qPrintable(QStringLiteral("%1 at (%2, %3) behind the caption")
                                        .arg(QColor(blank.pixel(x, y)).name())
                                        .arg(x - strip.left())
                                        .arg(y - strip.top())));
        // Either side of the caption, the border runs on.
        const auto isBorder = [&](int x) {
            return (blank.pixel(x, border) & RGB_MASK) != ground;
        };
        // (The caption keeps a little background around it.)
        const int clear = int(std::ceil(6 * ratio));
        QVERIFY2(isBorder(std::max(strip.left(), inkLeft - clear)),
                 "no border left of the caption");
        QVERIFY2(isBorder(inkRight + clear), "no border right of the caption");
    }

    // Inside a label's box there is nothing but its own background and its text: no frame line,
    // border or neighbour shows through. Only the controls the layout places over a label's edge
    // (the boxes and lists its caption names) are let off.
    void labelsShowOnlyThemselves_data() {
        QTest::addColumn<Look>("look");
        QTest::addColumn<QString>("label");
        QStringList names;
        // The layout's labels; the keyring notice is a box of the program's own, not one of them.
        for (Label* caption : formIn(Look::Desktop).findChildren<Label*>())
            names << caption->objectName();
        QVERIFY(names.size() >= 15);
        addLookRows(names);
    }

    void labelsShowOnlyThemselves() {
        QFETCH(Look, look);
        QFETCH(QString, label);
        Form1& form = formIn(look);
        auto* caption = form.findChild<QLabel*>(label);
        QVERIFY(caption);
        const QList<QRect> over = placedOver(form, *caption);
        const QRgb ground = caption->palette().color(caption->backgroundRole()).rgb() & RGB_MASK;
        const QRect box = innerDevicePixels(form, *caption, caption->rect());
        QImage blank;
        {
            InvisibleText hidden(caption);
            blank = drawWindowFor(form, caption);
        }
        int read = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QPoint at(x, y);
                if (inAny(over, at))
                    continue;
                ++read;
                QVERIFY2((blank.pixel(at) & RGB_MASK) == ground,
                         qPrintable(QStringLiteral("%1 at (%2, %3) of the label, on %4")
                                        .arg(QColor(blank.pixel(at)).name())
                                        .arg(x - box.left())
                                        .arg(y - box.top())
                                        .arg(QColor(ground).name())));
            }
        }
        QVERIFY2(read > box.width() * box.height() / 2, "most of the label is covered");
    }

    // A label's text starts at its top edge (a vertical alignment does not move it), and is
    // centred across the label where the layout says so, at the left edge otherwise.
    void labelTextStartsAtTheTop_data() {
        QTest::addColumn<QString>("label");
        for (Label* caption : formIn(Look::Desktop).findChildren<Label*>())
            QTest::newRow(qPrintable(caption->objectName())) << caption->objectName();
    }

    void labelTextStartsAtTheTop() {
        QFETCH(QString, label);
        Form1& form = formIn(Look::Desktop);
        auto* caption = form.findChild<QLabel*>(label);
        QVERIFY(caption);
        const qreal ratio = form.devicePixelRatioF();
        const QImage picture = drawWindowFor(form, caption);
        const QRgb ground = caption->palette().color(caption->backgroundRole()).rgb() & RGB_MASK;
        const QRect box = innerDevicePixels(form, *caption, caption->rect());
        const QList<QRect> over = placedOver(form, *caption);
        int top = box.bottom() + 1, left = box.right() + 1, right = box.left() - 1;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if (!inAny(over, QPoint(x, y)) &&
                    contrastRatio(picture.pixel(x, y), ground) >= 1.5) {
                    top = std::min(top, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY2(right >= left, "the label shows no text");
        // A capital's top lies the font's ascent less its cap height below the line's top.
        const QFontMetricsF metrics(caption->font());
        const qreal capTop = metrics.ascent() - metrics.capHeight();
        const qreal down = (top - box.top()) / ratio;
        QVERIFY2(down <= capTop + 1.0,
                 qPrintable(QStringLiteral("ink starts %1 px down; a capital at the top edge "
                                           "starts %2 px down")
                                .arg(down)
                                .arg(capTop)));
        const qreal leftGap = (left - box.left()) / ratio;
        const qreal rightGap = (box.right() - right) / ratio;
        if (caption->alignment() & Qt::AlignHCenter)
            QVERIFY2(std::abs(leftGap - rightGap) <= 3.0,
                     qPrintable(QStringLiteral("%1 px free on the left, %2 on the right")
                                    .arg(leftGap)
                                    .arg(rightGap)));
        else
            QVERIFY2(leftGap <= 2.0, qPrintable(QString::number(leftGap)));
    }

    // The light cyan faces are one flat colour, exactly the layout's, in any palette: every pixel
    // of the face is that colour or a blend of it with the caption's dark text.
    void lightCyanFacesAreFlat_data() {
        QTest::addColumn<Look>("look");
        QTest::addColumn<QString>("button");
        addLookRows({"Command10", "Command11"});
    }

    void lightCyanFacesAreFlat() {
        QFETCH(Look, look);
        QFETCH(QString, button);
        Form1& form = formIn(look);
        auto* push = form.findChild<FaceButton*>(button);
        QVERIFY(push);
        const QColor cyan(192, 255, 255);
        const QColor text = push->palette().color(QPalette::ButtonText);
        QCOMPARE(text, QColor(Qt::black));
        const QImage picture = drawWindowFor(form, push);
        const QRect face = innerDevicePixels(form, *push, push->faceRect());
        QVERIFY(!face.isEmpty());

        QHash<QRgb, int> counts;
        const double span[] = {double(cyan.red() - text.red()), double(cyan.green() - text.green()),
                               double(cyan.blue() - text.blue())};
        const double length2 = span[0] * span[0] + span[1] * span[1] + span[2] * span[2];
        for (int y = face.top(); y <= face.bottom(); ++y) {
            for (int x = face.left(); x <= face.right(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                ++counts[pixel & RGB_MASK];
                const double at[] = {double(qRed(pixel) - text.red()),
                                     double(qGreen(pixel) - text.green()),
                                     double(qBlue(pixel) - text.blue())};
                const double share = std::clamp(
                    (at[0] * span[0] + at[1] * span[1] + at[2] * span[2]) / length2, 0.0, 1.0);
                double off = 0;
                for (int channel = 0; channel < 3; ++channel)
                    off = std::max(off, std::abs(at[channel] - share * span[channel]));
                QVERIFY2(off <= 4.0,
                         qPrintable(QStringLiteral("%1 at (%2, %3) of the face is neither the face "
                                                   "nor its text")
                                        .arg(QColor(pixel).name())
                                        .arg(x - face.left())
                                        .arg(y - face.top())));
            }
        }
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(most))
                most = it.key();
        QCOMPARE(QColor(most), cyan);
    }

    void cleanupTestCase() { m_window.reset(); }
};

QTEST_MAIN(LooksTest)
#include "tst_looks.moc"
