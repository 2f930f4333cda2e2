// The two widget palettes and the icon inversion of the dark theme.
#include "app/WidgetTheme.h"

#include <QColor>
#include <QPixmap>

namespace {

void setAll(QPalette& palette, QPalette::ColorRole role, const char* color)
{
    palette.setBrush(QPalette::All, role, QBrush(QColor(QString::fromLatin1(color))));
}

} // namespace

QPalette lightPalette()
{
    QPalette p;
    setAll(p, QPalette::Window, "#f3f3f3");
    setAll(p, QPalette::WindowText, "#1e1e1e");
    setAll(p, QPalette::Base, "#ffffff");
    setAll(p, QPalette::AlternateBase, "#f0f0f0");
    setAll(p, QPalette::Text, "#1e1e1e");
    setAll(p, QPalette::Button, "#ffffff");
    setAll(p, QPalette::ButtonText, "#1e1e1e");
    setAll(p, QPalette::Highlight, "#0078d4");
    setAll(p, QPalette::HighlightedText, "#ffffff");
    setAll(p, QPalette::ToolTipBase, "#ffffff");
    setAll(p, QPalette::ToolTipText, "#1e1e1e");
    setAll(p, QPalette::Link, "#0078d4");
    setAll(p, QPalette::PlaceholderText, "#8a8a8a");
    return p;
}

QPalette darkPalette()
{
    QPalette p;
    setAll(p, QPalette::Window, "#2b2b2b");
    setAll(p, QPalette::WindowText, "#bbbbbb");
    setAll(p, QPalette::Base, "#2e3133");
    setAll(p, QPalette::AlternateBase, "#262829");
    setAll(p, QPalette::Text, "#e4e6ea");
    p.setBrush(QPalette::Disabled, QPalette::Base, QBrush(QColor(0x2b, 0x2b, 0x2b)));
    p.setBrush(QPalette::Disabled, QPalette::Text, QBrush(QColor(0x7a, 0x7e, 0x82)));
    setAll(p, QPalette::Button, "#3c3f41");
    setAll(p, QPalette::ButtonText, "#bbbbbb");
    setAll(p, QPalette::Highlight, "#4b6eaf");
    setAll(p, QPalette::HighlightedText, "#ffffff");
    setAll(p, QPalette::ToolTipBase, "#3c3f41");
    setAll(p, QPalette::ToolTipText, "#dcdcdc");
    setAll(p, QPalette::BrightText, "#ff8080");
    setAll(p, QPalette::Link, "#58a6ff");
    setAll(p, QPalette::LinkVisited, "#8c78c8");
    setAll(p, QPalette::PlaceholderText, "#8c8c8c");
    return p;
}

void tintImageForDarkTheme(QImage& image)
{
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            image.setPixel(x, y, qRgba(255 - qRed(px), 255 - qGreen(px), 255 - qBlue(px), qAlpha(px)));
        }
    }
}

QIcon tintIconForDarkTheme(const QIcon& icon, const QSize& size)
{
    if (icon.isNull() || size.width() <= 0 || size.height() <= 0)
        return QIcon();
    const QPixmap pixmap = icon.pixmap(size, QIcon::Normal, QIcon::Off);
    if (pixmap.isNull())
        return QIcon();
    QImage image = pixmap.toImage();
    if (image.isNull())
        return QIcon();
    tintImageForDarkTheme(image);
    QPixmap tinted = QPixmap::fromImage(image);
    tinted.setDevicePixelRatio(pixmap.devicePixelRatio());
    QIcon result;
    result.addPixmap(tinted, QIcon::Normal, QIcon::Off);
    return result;
}
