// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: renders the program's SVG icon to a square PNG of the size asked for, so the PNG
// icons the desktop needs are made from the one drawing and never go stale.
//   quellmark_render_icon <input.svg> <size> <output.png>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[]) {
    // No application object: drawing shapes into an image needs no display, and a build machine
    // may have none.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    bool sizeIsNumber = false;
    const int size = args.size() == 4 ? args.at(2).toInt(&sizeIsNumber) : 0;
    if (!sizeIsNumber || size <= 0) {
        std::fprintf(stderr, "usage: quellmark_render_icon <input.svg> <size> <output.png>\n");
        return 2;
    }

    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read the SVG drawing %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter);
    }
    if (!image.save(args.at(3), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(3)));
        return 1;
    }
    return 0;
}
