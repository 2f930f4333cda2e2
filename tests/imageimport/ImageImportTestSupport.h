#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace imageimport_test {

// A picture as the bytes of a PNG file.
inline QByteArray pngBytes(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly))
        picture.save(&buffer, "PNG");
    return png;
}

// A white grey picture with the text drawn in black, its baseline starting at `origin`.
inline QImage drawnText(const QString& text, const QFont& font, QSize size, QPoint origin)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(origin, text);
    return image;
}

// Ink (0) below 128, paper (255) elsewhere.
inline QImage twoLevel(const QImage& picture)
{
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            line[x] = line[x] < 128 ? 0 : 255;
    }
    return grey;
}

// A white two-level picture of the given size.
inline QImage blankTwoLevel(int width, int height, uchar value = 255)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(value);
    return image;
}

inline void fillRect(QImage& image, const QRect& rect, uchar value = 0)
{
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::fill(image.scanLine(y) + r.left(), image.scanLine(y) + r.right() + 1, value);
}

// Characters that agree, by edit distance, as a share of the expected text's length.
inline double shareReadExactly(const QString& expected, const QString& read)
{
    const int n = expected.size();
    const int m = read.size();
    QList<int> previous(m + 1);
    QList<int> current(m + 1);
    for (int j = 0; j <= m; ++j)
        previous[j] = j;
    for (int i = 1; i <= n; ++i) {
        current[0] = i;
        for (int j = 1; j <= m; ++j) {
            const int substitution = previous[j - 1] + (expected.at(i - 1) == read.at(j - 1) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return n == 0 ? 1.0 : std::max(0.0, 1.0 - double(previous[m]) / n);
}

} // namespace imageimport_test
