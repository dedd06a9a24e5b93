// SPDX-License-Identifier: GPL-3.0-or-later
// The window at the desktop's scale factor (QT_SCALE_FACTOR; CTest runs this at 1, 1.5 and 2): no
// control covers a neighbour's border or text, read from the pixels of the drawn window.
#include "support/Contrast.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// The exact device pixels of a widget's rectangle in a grab of window: the first and one past the
// last pixel it covers, rounded to the nearest pixel edge.
QRect deviceRect(const QWidget& window, const QWidget& widget) {
    const qreal ratio = window.devicePixelRatioF();
    const QPoint at = widget.mapTo(&window, QPoint(0, 0));
    const auto edge = [ratio](int logical) {
        return int(std::lround(logical * ratio));
    };
    return QRect(QPoint(edge(at.x()), edge(at.y())),
                 QPoint(edge(at.x() + widget.width()) - 1, edge(at.y() + widget.height()) - 1));
}

QRgb mostCommon(const QImage& picture, const QList<QPoint>& points) {
    QHash<QRgb, int> counts;
    for (const QPoint& point : points)
        if (picture.rect().contains(point))
            ++counts[picture.pixel(point) & RGB_MASK];
    QRgb most = 0;
    int highest = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > highest)
            most = it.key(), highest = it.value();
    return most;
}

// How many pixels of label's text lie under over (a sibling drawn above it), in device pixels of
// window's grab.
qsizetype textPixelsUnder(const QWidget& window, QLabel& label, const QWidget& over) {
    const qreal ratio = window.devicePixelRatioF();
    // The caption alone, on its own background (or on nothing): every pixel set off from that
    // is ink.
    QImage alone(label.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    alone.setDevicePixelRatio(ratio);
    const QColor ground = label.palette().color(label.backgroundRole());
    alone.fill(label.autoFillBackground() ? ground : QColor(Qt::transparent));
    label.render(&alone, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPoint origin = deviceRect(window, label).topLeft();
    const QRect covered = deviceRect(window, over);
    const auto isInk = [&](QRgb pixel) {
        return label.autoFillBackground() ? contrastRatio(pixel, ground.rgb()) > 1.1
                                          : qAlpha(pixel) > 24;
    };
    qsizetype ink = 0, hidden = 0;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            if (isInk(alone.pixel(x, y))) {
                ++ink;
                hidden += covered.contains(origin + QPoint(x, y)) ? 1 : 0;
            }
        }
    }
    return ink == 0 ? -1 : hidden;
}

// The sides of control whose border cannot be seen in picture (a grab of window): a whole side
// shows, along the middle of its length, a line of pixels set off both from the control's face
// and from what lies around the control.
QStringList brokenSides(const QWidget& window, const QImage& picture, const QWidget& control) {
    const QRect place = deviceRect(window, control);
    const int band = int(std::ceil(window.devicePixelRatioF())) + 1;

    QList<QPoint> inside, around;
    for (int y = place.top() + 2 * band; y <= place.bottom() - 2 * band; ++y)
        for (int x = place.left() + 2 * band; x <= place.right() - 2 * band; ++x)
            inside << QPoint(x, y);
    const QRect ring = place.adjusted(-2, -2, 2, 2);
    for (int x = ring.left(); x <= ring.right(); ++x)
        around << QPoint(x, ring.top()) << QPoint(x, ring.bottom());
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        around << QPoint(ring.left(), y) << QPoint(ring.right(), y);
    const QRgb face = mostCommon(picture, inside);
    const QRgb ground = mostCommon(picture, around);
    const auto isBorder = [&](QRgb pixel) {
        return contrastRatio(pixel, face) >= 1.15 && contrastRatio(pixel, ground) >= 1.15;
    };
    // Clear of rounded corners; one of the side's outermost lines must be border nearly all along.
    const auto whole = [&](bool horizontal, int from, int step) {
        const int length = horizontal ? place.width() : place.height();
        const int start = (horizontal ? place.left() : place.top()) + length / 5;
        const int stop = (horizontal ? place.left() : place.top()) + length * 4 / 5;
        for (int line = 0; line < band; ++line) {
            int border = 0;
            for (int along = start; along < stop; ++along) {
                const int across = from + step * line;
                const QPoint at = horizontal ? QPoint(along, across) : QPoint(across, along);
                border += picture.rect().contains(at) && isBorder(picture.pixel(at)) ? 1 : 0;
            }
            if (border >= (stop - start) * 9 / 10)
                return true;
        }
        return false;
    };
    QStringList broken;
    if (!whole(true, place.top(), 1))
        broken << QStringLiteral("top");
    if (!whole(true, place.bottom(), -1))
        broken << QStringLiteral("bottom");
    if (!whole(false, place.left(), 1))
        broken << QStringLiteral("left");
    if (!whole(false, place.right(), -1))
        broken << QStringLiteral("right");
    return broken;
}

} // namespace

class ScaleTest final : public QObject {
    Q_OBJECT

private:
    FormFixture m_fixture;
    Form1* m_form = nullptr;

    // Only the panel that holds widget is shown, so nothing else lies over it by design.
    QImage drawWindowFor(QWidget* widget) {
        controlsOf(*m_form).Frame1->setVisible(controlsOf(*m_form).Frame1->isAncestorOf(widget));
        controlsOf(*m_form).Frame3->setVisible(controlsOf(*m_form).Frame3->isAncestorOf(widget));
        // The keyring's notice, as a wait shows it.
        controlsOf(*m_form).keyringWait->setVisible(
            controlsOf(*m_form).keyringWait->isAncestorOf(widget));
        return m_form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QList<QWidget*> framedControls() const {
        QList<QWidget*> out;
        for (QWidget* widget : m_form->findChildren<QWidget*>()) {
            if ((qobject_cast<ListBox*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                 qobject_cast<QPushButton*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) &&
                !widget->isHidden())
                out << widget;
        }
        return out;
    }

private slots:
    void initTestCase() {
        m_fixture.copyShippedData();
        m_form = &m_fixture.open();
    }

    void scaleIsInEffect() {
        const double asked = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                 ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                 : 1.0;
        QCOMPARE(m_form->devicePixelRatioF(), asked);
        // The layout is in device-independent pixels whatever the scale.
        QCOMPARE(m_form->centralWidget()->size(), QSize(709, 440));
    }

    // Controls other than captions never share pixels with a sibling: only the two panels lie
    // over the exchange frames, by design.
    void controlsDoNotOverlap() {
        for (QGroupBox* frame : m_form->findChildren<QGroupBox*>()) {
            const QList<QWidget*> children =
                frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (QWidget* first : children) {
                for (QWidget* second : children) {
                    if (first >= second || first->isHidden() || second->isHidden() ||
                        qobject_cast<QLabel*>(first) || qobject_cast<QLabel*>(second))
                        continue;
                    QVERIFY2(!first->geometry().intersects(second->geometry()),
                             qPrintable(first->objectName() + " and " + second->objectName()));
                }
            }
        }
    }

    // A caption that reaches into a box or list lies beneath it; its text must stay clear of it,
    // or the box would hide part of the text.
    void captionTextStaysClear_data() {
        QTest::addColumn<QString>("caption");
        for (QLabel* caption : m_form->findChildren<QLabel*>())
            QTest::newRow(qPrintable(caption->objectName())) << caption->objectName();
    }

    void captionTextStaysClear() {
        QFETCH(QString, caption);
        auto* label = m_form->findChild<QLabel*>(caption);
        QVERIFY(label);
        drawWindowFor(label);
        for (QWidget* sibling :
             label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling == label || sibling->isHidden() || qobject_cast<QLabel*>(sibling) ||
                !sibling->geometry().intersects(label->geometry()))
                continue;
            const qsizetype hidden = textPixelsUnder(*m_form, *label, *sibling);
            QVERIFY2(hidden >= 0, "the caption shows no text");
            QVERIFY2(hidden == 0, qPrintable(QStringLiteral("%1 hides %2 pixels of its text")
                                                 .arg(sibling->objectName())
                                                 .arg(hidden)));
        }
    }

    // Every box, list and button shows its whole border: on each side, a line of pixels set off
    // both from the control's face and from what lies around it.
    void bordersAreWhole_data() {
        QTest::addColumn<QString>("control");
        for (QWidget* widget : framedControls())
            QTest::newRow(qPrintable(widget->objectName())) << widget->objectName();
    }

    void bordersAreWhole() {
        QFETCH(QString, control);
        auto* widget = m_form->findChild<QWidget*>(control);
        QVERIFY(widget);
        const QImage picture = drawWindowFor(widget);
        const QStringList broken = brokenSides(*m_form, picture, *widget);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char(' '))));
    }

    // The two measures see what they look for: a caption raised over a list's bottom border, and
    // a box placed over a caption's text.
    void measuresSeeCoveredBordersAndText() {
        QWidget window;
        window.setAutoFillBackground(true);
        auto* list = new ListBox(&window);
        list->setGeometry(10, 10, 200, 100);
        auto* caption = new QLabel(QStringLiteral("Highlight list entry"), &window);
        caption->setGeometry(10, 104, 200, 20);
        caption->setAutoFillBackground(true);
        auto* box = new QLineEdit(&window);
        box->setGeometry(10, 110, 200, 20);
        window.resize(220, 140);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        caption->raise();
        QCOMPARE(brokenSides(window, window.grab().toImage(), *list), QStringList{"bottom"});
        caption->lower();
        QVERIFY(brokenSides(window, window.grab().toImage(), *list).isEmpty());

        QVERIFY(textPixelsUnder(window, *caption, *box) > 0);
        box->move(10, 125);
        QCOMPARE(textPixelsUnder(window, *caption, *box), 0);
    }
};

QTEST_MAIN(ScaleTest)
#include "tst_scale.moc"
