// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: renders the program's SVG icon to a square PNG of the size asked for, so the PNG
// icons the desktop needs are made from the one drawing and never go stale; or to a Windows icon
// file holding the sizes Windows asks for, each as a PNG.
//   quellmark_render_icon <input.svg> <size> <output.png>
//   quellmark_render_icon <input.svg> ico <output.ico>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

QImage render(QSvgRenderer& renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter);
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void appendLittleEndian16(QByteArray& to, quint16 value) {
    const quint16 little = qToLittleEndian(value);
    to.append(reinterpret_cast<const char*>(&little), 2);
}

void appendLittleEndian32(QByteArray& to, quint32 value) {
    const quint32 little = qToLittleEndian(value);
    to.append(reinterpret_cast<const char*>(&little), 4);
}

// The ICO format: a directory of images, here PNG-compressed ones, which every Windows since
// Vista reads at any size. A size of 256 is written as 0.
QByteArray icon(QSvgRenderer& renderer) {
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
    std::vector<QByteArray> images;
    for (const int size : sizes)
        images.push_back(png(render(renderer, size)));
    QByteArray file;
    appendLittleEndian16(file, 0); // reserved
    appendLittleEndian16(file, 1); // an icon, not a cursor
    appendLittleEndian16(file, quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        file.append(char(size >= 256 ? 0 : size));
        file.append(char(size >= 256 ? 0 : size));
        file.append(char(0));           // no palette
        file.append(char(0));           // reserved
        appendLittleEndian16(file, 1);  // colour planes
        appendLittleEndian16(file, 32); // bits per pixel
        appendLittleEndian32(file, quint32(images[i].size()));
        appendLittleEndian32(file, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images)
        file.append(image);
    return file;
}

} // namespace

int main(int argc, char* argv[]) {
    // No application object: drawing shapes into an image needs no display, and a build machine
    // may have none.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const bool ico = args.size() == 4 && args.at(2) == QStringLiteral("ico");
    bool sizeIsNumber = false;
    const int size = args.size() == 4 ? args.at(2).toInt(&sizeIsNumber) : 0;
    if (!ico && (!sizeIsNumber || size <= 0)) {
        std::fprintf(stderr, "usage: quellmark_render_icon <input.svg> <size> <output.png>\n"
                             "       quellmark_render_icon <input.svg> ico <output.ico>\n");
        return 2;
    }

    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read the SVG drawing %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QFile out(args.at(3));
    const QByteArray bytes = ico ? icon(renderer) : png(render(renderer, size));
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
        !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(3)));
        return 1;
    }
    return 0;
}
