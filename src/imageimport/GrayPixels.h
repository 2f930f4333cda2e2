#pragma once

#include <QImage>

// Direct reads of a Grayscale8 picture's pixels: scanLine() is an out-of-line call, too slow per pixel.
// The picture must outlive the reader and stay unchanged while it is read.
class GrayPixels {
public:
    explicit GrayPixels(const QImage& image) : m_bits(image.constBits()), m_stride(image.bytesPerLine()) {}
    uchar at(int x, int y) const { return m_bits[qsizetype(y) * m_stride + x]; }

private:
    const uchar* m_bits;
    qsizetype m_stride;
};
